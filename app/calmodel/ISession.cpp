#include "app/calmodel/ISession.h"
