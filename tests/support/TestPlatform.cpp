/*
 * Makes each fake, then installs them all as the process's services while the object lives.
 */
#include "support/TestPlatform.h"

namespace orvane::test {

TestPlatform::TestPlatform(std::uint64_t seed)
    : random(seed), m_scope({&settings, &scripts, &files, &random, &workspace, &dialogs}) {}

// Only writes the store's key; installs nothing.
void TestPlatform::chooseHost(const std::string& kind) {
    settings.setString("applicationKind", kind);
}

}  // namespace orvane::test
