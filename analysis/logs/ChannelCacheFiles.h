#pragma once
// Where the computed values of a log's channels are kept from one run of the
// program to the next: one folder per log in the folder "cache" of the
// application-data folder, one file per channel in it.
//
// The folder of a log is named after the GOST R 34.11-94 hash of its path
// (the path's UTF-16 code units, two bytes each, low byte first) as the eight
// digest words in upper-case hexadecimal without leading zeros, separated by
// blanks, then "-" and the path's file name. A channel's file is named after
// the channel with each of " * / : < > ? \ | replaced by "_". Neither name
// holds control characters (each becomes "_"), and a channel's file is never
// "." or ".." (nor empty): such a name becomes as many "_". A name longer
// than a file system holds (255 bytes of UTF-8, the folder's digest text
// included) keeps its first 60 characters, followed by "~" and eight
// hexadecimal digits of a hash of the whole name.
//
// Any thread.
#include "core/foundation/base/String.h"

namespace lumo {

// The name of a log's cache folder; empty for an empty path.
korr::String channelCacheFolderName(const korr::String& logPath);
// The cache folder of the log at `logPath`, created with its parents; empty
// for an empty path.
korr::String channelCacheFolder(const korr::String& logPath);
// The file name of a channel's cache file.
korr::String channelCacheFileName(const korr::String& channelName);
// The channel's cache file in a log's cache folder; empty when the folder is.
korr::String channelCacheFile(const korr::String& folder, const korr::String& channelName);

} // namespace lumo
