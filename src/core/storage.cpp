/*
 * Holds two optional callbacks and passes file paths to them; with none set, Written and KeepPrefs
 * do nothing. Each setter replaces the previous callback, and an empty function removes it.
 * KeepPrefs does not report whether a keeper ran, so a caller that needs to know asks
 * HasPrefsKeeper.
 */
#include "core/storage.h"

namespace vx {
namespace {
std::function<void(const std::filesystem::path&, Storage::Write)> g_onWritten;
std::function<void(const std::filesystem::path&)> g_prefsKeeper;
}  // namespace

void Storage::Written(const std::filesystem::path& file, Write how) {
    if (g_onWritten) g_onWritten(file, how);
}

void Storage::SetOnWritten(std::function<void(const std::filesystem::path&, Write)> handler) {
    g_onWritten = std::move(handler);
}

void Storage::SetPrefsKeeper(std::function<void(const std::filesystem::path&)> keeper) {
    g_prefsKeeper = std::move(keeper);
}

bool Storage::HasPrefsKeeper() {
    return bool(g_prefsKeeper);
}

void Storage::KeepPrefs(const std::filesystem::path& file) {
    if (g_prefsKeeper) g_prefsKeeper(file);
}

}  // namespace vx
