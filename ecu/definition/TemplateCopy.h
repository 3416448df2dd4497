#pragma once
// What a definition keeps when a conversion template embeds it: a template
// needs the objects, their scaling and their layout, not the texts written
// for people nor the pin configuration of the unit's outputs. The remover
// works on a copy made for embedding and leaves everything else alone.
// Main thread only (as the definition).

namespace vellora {

class Vdf;

// Clears the descriptions document (and the flag that it was read), removes
// every system constant "pin_config" and empties the description of every
// item.
void stripDefinitionForTemplate(Vdf& definition);

} // namespace vellora
