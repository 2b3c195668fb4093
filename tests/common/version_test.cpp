/*
 * Checks the one-line version text made from a program name and a BuildInfo, whose git part is
 * left out when there is no revision, and then the version and platform that the build recorded
 * about itself.
 */
#include "common/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VersionLine, NamesProgramVersionPlatformAndTheRevisionWhenThereIsOne) {
    struct Case {
        common::BuildInfo info;
        const char* line;
    };
    // The revision is printed as given, so a long one keeps its commit count and dirty suffix.
    const Case cases[] = {
        {{"0.1.0", "sim", "a34a443"}, "nivra-sim 0.1.0 (sim, git a34a443)"},
        {{"0.1.0", "linux", "v0.1.0-3-ga34a443-dirty"},
         "nivra-sim 0.1.0 (linux, git v0.1.0-3-ga34a443-dirty)"},
        // A build of a source tarball has no revision.
        {{"1.2.3", "sim", ""}, "nivra-sim 1.2.3 (sim)"},
    };
    for (const Case& c : cases) EXPECT_EQ(common::version_line("nivra-sim", c.info), c.line);
}

TEST(VersionLine, TheBuildsOwnFactsAreTheProjectsVersionAndPlatform) {
    const common::BuildInfo& info = common::build_info();
    EXPECT_EQ(info.version, NIVRA_PROJECT_VERSION);
    EXPECT_EQ(info.platform, "sim");
}

}  // namespace
