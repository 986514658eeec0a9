#include "page/sign_in_requests.h"

namespace vessaro::page {

void present_sign_in_request(shell::Shell&, const std::string&, const OAuthRequest&) {}

}  // namespace vessaro::page
