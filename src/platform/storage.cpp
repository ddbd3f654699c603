/*
 * Keeps one handler for the whole process and calls it on each reported write.
 */
#include "platform/storage.h"

namespace vx {
namespace {
std::function<void()> g_onWritten;
}  // namespace

void Storage::Written() {
    if (g_onWritten) g_onWritten();
}

void Storage::SetOnWritten(std::function<void()> handler) {
    g_onWritten = std::move(handler);
}

}  // namespace vx
