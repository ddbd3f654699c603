#pragma once
// The process-wide state of the engine and its platform, clean for one test and put back when
// the test ends, also when it stops at a failed ASSERT:
//
//   vx::test::CleanGlobals clean;   no settings, the preferences in memory, the services'
//                                   stand-ins made anew, no address opener, the random source
//                                   as a process starts it; when it goes, the same again, and
//                                   the assets folder and the device's locale as they were
//                                   when it came
//
// A member of a test fixture does the same for each of the fixture's tests.
#include <filesystem>
#include <string>

#include "core/prefs.h"
#include "core/random.h"
#include "core/settings.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "engine/services.h"

namespace vx::test {

class CleanGlobals {
  public:
    CleanGlobals() : root_(Resources::Root()), locale_(Device::Locale()) { Clear(); }
    ~CleanGlobals() {
        Clear();
        Resources::SetRoot(root_);
        Device::SetLocale(locale_);
    }
    CleanGlobals(const CleanGlobals&) = delete;
    CleanGlobals& operator=(const CleanGlobals&) = delete;

  private:
    static void Clear() {
        Settings::Clear();
        Prefs::UseMemory();
        Services::Reset();
        Device::SetOpener(nullptr);
        Random::ClearScript();
        Random::Seed(Random::kStartSeed);
    }

    std::filesystem::path root_;
    std::string locale_;
};

}  // namespace vx::test
