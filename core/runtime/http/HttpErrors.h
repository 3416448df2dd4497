#pragma once
// The Windows HTTP error numbers this client reports, and how libcurl's
// results translate into them. The numbers keep the system's texts for them
// (korr::winErrorText) and the updater's handling unchanged.
#include <cstdint>
#include <string>

namespace korr::winhttp {

inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorTimeout = 12002;
inline constexpr std::uint32_t kErrorInternal = 12004;
inline constexpr std::uint32_t kErrorInvalidUrl = 12005;
inline constexpr std::uint32_t kErrorUnrecognizedScheme = 12006;
inline constexpr std::uint32_t kErrorNameNotResolved = 12007;
inline constexpr std::uint32_t kErrorOperationCancelled = 12017;
inline constexpr std::uint32_t kErrorIncorrectHandleState = 12019;
inline constexpr std::uint32_t kErrorCannotConnect = 12029;
inline constexpr std::uint32_t kErrorConnectionError = 12030;
inline constexpr std::uint32_t kErrorResendRequest = 12032;
inline constexpr std::uint32_t kErrorHeaderNotFound = 12150;
inline constexpr std::uint32_t kErrorInvalidServerResponse = 12152;
inline constexpr std::uint32_t kErrorRedirectFailed = 12156;
inline constexpr std::uint32_t kErrorSecureFailure = 12175;
inline constexpr std::uint32_t kErrorHeaderSizeOverflow = 12183;

// libcurl's result (a CURLcode) as a Windows HTTP number:
//   look-up of the host or proxy failed          12007 name not resolved
//   connecting refused or unreachable            12029 cannot connect
//   a time-out (connect, stall)                  12002 time-out
//   any TLS failure (handshake, certificate,     12175 secure failure
//   host name, CA store)
//   sending or receiving broke, body cut short   12030 connection error
//   the server closed without answering          12032 resend request
//   a reply that is no HTTP, bad encoding        12152 invalid server response
//   too many redirects                           12156 redirect failed
// (A redirect to a refused scheme also gives 12156: the request knows that
// it was being redirected, libcurl's code alone does not.)
//   a malformed URL                              12005 invalid URL
//   stopped by the client                        12017 operation cancelled
//   out of memory                                8
//   0 (success)                                  0
//   anything else                                12004 internal error
std::uint32_t errorFromCurl(int curlCode);

// What libcurl reports for the condition a number above stands for (its
// text for the first of the codes that give the number: 12007 is "Couldn't
// resolve host name"); empty for 0 and for numbers libcurl gives no reason
// for (12004 internal error and the client's own checks).
std::string errorText(std::uint32_t code);

} // namespace korr::winhttp
