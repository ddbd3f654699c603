/*
 * Finds the assets folder and reads text resources from it. Root searches through FindRoot on
 * first use and keeps the answer, so SetRoot has to come before that use to spare the search.
 * LoadText and PathOf both build their paths on Root.
 */
#include "platform/resources.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/log.h"

namespace vx {
namespace {
std::optional<std::filesystem::path> g_root;

std::filesystem::path ExeDir() {
    // Where /proc/self/exe cannot be read, the working directory stands in for the program's
    // folder.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}
}  // namespace

std::filesystem::path Resources::FindRoot() {
    // The variable wins without a check that the folder exists; an empty value counts as unset.
    // Otherwise /opt/game/bin/run tries /opt/game/bin/assets, then /opt/game/assets, then the
    // working directory's.
    if (const char* env = std::getenv("VORLIX_ASSETS"); env && *env) return env;
    std::error_code ec;
    const auto dir = ExeDir();
    for (const auto& c : {dir / "assets", dir.parent_path() / "assets",
                          std::filesystem::current_path(ec) / "assets"})
        if (std::filesystem::is_directory(c, ec)) return c;
    return {};
}

std::filesystem::path Resources::Root() {
    // An empty path is kept too, so a failed search is not repeated.
    if (!g_root) g_root = FindRoot();
    return *g_root;
}

void Resources::SetRoot(const std::filesystem::path& root) {
    g_root = root;
}

std::filesystem::path Resources::PathOf(const std::string& relative) {
    return Root() / relative;
}

std::optional<std::string> Resources::LoadText(const std::string& name,
                                               std::filesystem::path* found) {
    const auto root = Root();
    if (root.empty()) {
        Log::Error("no assets folder found for resource '" + name +
                   "' (set VORLIX_ASSETS or place assets/ next to the program)");
        return std::nullopt;
    }
    // The first name that exists is the resource, whether or not it can be read.
    for (const char* ext : {".csv", ".txt", ""}) {
        // The ending is appended, not substituted: "a.b" gives "a.b.csv".
        const auto p = root / (name + ext);
        FileContent content = ReadFileLimited(p, file_limits::kTexts);
        if (content.missing) continue;
        if (found) *found = p;
        if (!content.bytes) {
            Log::Error("resource '" + name + "' not read: " + p.string() + ": " + content.error);
            return std::nullopt;
        }
        return std::move(content.bytes);
    }
    Log::Error("resource '" + name + "' not found: no " + (root / (name + ".csv")).string());
    return std::nullopt;
}

}  // namespace vx
