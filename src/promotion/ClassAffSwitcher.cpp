#include "promotion/ClassAffSwitcher.h"

// Stand-in: counts the requests and shows nothing.
ClassAffSwitcher::ClassAffSwitcher() {}

void ClassAffSwitcher::ShowAffiliate() {
    ++ShowRequests;
}
