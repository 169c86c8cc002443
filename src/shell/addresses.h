#pragma once

namespace shell {

// The federation's web site, opened by the start panel's link label.
inline constexpr const char* kFederationWebAddress = "https://www.frbe-kbsb-ksb.be";
// Where the French federation's rating data (Data.mdb) is published, quoted when it is missing.
inline constexpr const char* kFfeDataAddress = "http://www.echecs.asso.fr";

}  // namespace shell
