#include "engine/resources.h"

#include "core/files.h"
#include "core/log.h"

namespace vx {
namespace {
std::optional<std::filesystem::path> g_root;
}  // namespace

std::filesystem::path Resources::FindRootOf(const std::filesystem::path& program) {
    if (program.empty() || !program.has_parent_path()) return {};
    const std::filesystem::path dir = program.parent_path();
    std::error_code ec;
    for (const auto& c : {dir / "assets", dir.parent_path() / "share" / "vorlix"})
        if (std::filesystem::is_directory(c, ec)) return c;
    return {};
}

std::filesystem::path Resources::FindRoot() {
#ifdef __EMSCRIPTEN__
    return "/assets";  // packed into the page's data file (tools/web/web.cmake)
#else
    // The program's own file, with links resolved: a link to it elsewhere finds the same
    // assets. Without /proc there is no own folder to go by, and so no assets.
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : FindRootOf(program);
#endif
}

std::filesystem::path Resources::Root() {
    if (!g_root) g_root = FindRoot();
    return *g_root;
}

void Resources::SetRoot(const std::filesystem::path& root) {
    g_root = root;
}

std::filesystem::path Resources::PathOf(const std::string& relative) {
    const auto root = Root();
    return root.empty() ? root : root / relative;
}

std::optional<std::string> Resources::LoadText(const std::string& name,
                                               std::filesystem::path* found) {
    const auto root = Root();
    if (root.empty()) {
        Log::Error("no assets folder found for resource '" + name +
                   "' (none beside the program; vorlix --assets DIR names one)");
        return std::nullopt;
    }
    // The first name that exists is the resource, whether or not it can be read.
    for (const char* ext : {".csv", ".txt", ""}) {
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
