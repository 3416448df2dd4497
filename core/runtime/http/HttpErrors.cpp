#include "core/runtime/http/HttpErrors.h"

#include <curl/curl.h>

namespace korr::winhttp {

std::uint32_t errorFromCurl(int curlCode)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kErrorCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return kErrorTimeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return kErrorSecureFailure;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return kErrorConnectionError;
    case CURLE_GOT_NOTHING:
        return kErrorResendRequest;
    case CURLE_UNSUPPORTED_PROTOCOL: // an HTTP/0.9 reply; see also redirects
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_RANGE_ERROR:
        return kErrorInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return kErrorRedirectFailed;
    case CURLE_URL_MALFORMAT:
        return kErrorInvalidUrl;
    case CURLE_ABORTED_BY_CALLBACK:
        return kErrorOperationCancelled;
    case CURLE_OUT_OF_MEMORY:
        return kErrorNotEnoughMemory;
    default:
        return kErrorInternal;
    }
}

std::string errorText(std::uint32_t code)
{
    CURLcode reason = CURLE_OK;
    switch (code) {
    case kErrorNameNotResolved:
        reason = CURLE_COULDNT_RESOLVE_HOST;
        break;
    case kErrorCannotConnect:
        reason = CURLE_COULDNT_CONNECT;
        break;
    case kErrorTimeout:
        reason = CURLE_OPERATION_TIMEDOUT;
        break;
    case kErrorSecureFailure:
        reason = CURLE_SSL_CONNECT_ERROR;
        break;
    case kErrorConnectionError:
        reason = CURLE_RECV_ERROR;
        break;
    case kErrorResendRequest:
        reason = CURLE_GOT_NOTHING;
        break;
    case kErrorInvalidServerResponse:
        reason = CURLE_WEIRD_SERVER_REPLY;
        break;
    case kErrorRedirectFailed:
        reason = CURLE_TOO_MANY_REDIRECTS;
        break;
    case kErrorInvalidUrl:
        reason = CURLE_URL_MALFORMAT;
        break;
    case kErrorOperationCancelled:
        reason = CURLE_ABORTED_BY_CALLBACK;
        break;
    case kErrorNotEnoughMemory:
        reason = CURLE_OUT_OF_MEMORY;
        break;
    default:
        return std::string();
    }
    return curl_easy_strerror(reason);
}

} // namespace korr::winhttp
