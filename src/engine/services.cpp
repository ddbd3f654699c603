#include "engine/services.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "core/log.h"

namespace vx {

const char* StatusName(AnalyticsStatus status) {
    switch (status) {
        case AnalyticsStatus::Available:
            return "Available";
        case AnalyticsStatus::Unavailable:
            return "Unavailable";
    }
    return "Unknown";
}

namespace {
struct Current {
    std::mutex mutex;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<PushService> push;
    std::shared_ptr<const AdTextProvider> adTexts;
    Services::Makers makers;
};
Current& Cur() {
    static Current c;
    return c;
}

// Makes the service in `slot` when none is there. A program that asks for a service before
// its start-up installed the makers is built wrong: that is said once, and it stops.
template <class T, class Maker>
T& Made(std::unique_ptr<T>& slot, const Maker& maker, const char* what) {
    if (!slot) {
        if (!maker) {
            Log::Error(std::string("no ") + what +
                       " service: the program's start-up installs the services' makers");
            std::abort();
        }
        slot = maker();
    }
    return *slot;
}
}  // namespace

void Services::SetMakers(Makers makers) {
    std::lock_guard lock(Cur().mutex);
    Cur().makers = std::move(makers);
}

AdsService& Services::Ads() {
    std::lock_guard lock(Cur().mutex);
    return Made(Cur().ads, Cur().makers.ads, "adverts");
}

AnalyticsService& Services::Analytics() {
    std::lock_guard lock(Cur().mutex);
    return Made(Cur().analytics, Cur().makers.analytics, "analytics");
}

PushService& Services::Push() {
    std::lock_guard lock(Cur().mutex);
    return Made(Cur().push, Cur().makers.push, "push");
}

void Services::SetAds(std::unique_ptr<AdsService> ads) {
    std::lock_guard lock(Cur().mutex);
    Cur().ads = std::move(ads);
}

void Services::SetAnalytics(std::unique_ptr<AnalyticsService> analytics) {
    std::unique_ptr<AnalyticsService> old;
    {
        std::lock_guard lock(Cur().mutex);
        old = std::exchange(Cur().analytics, std::move(analytics));
    }
    // `old` is destroyed here, outside the lock: it may wait for its checks, which may call
    // back into the services.
}

void Services::SetPush(std::unique_ptr<PushService> push) {
    std::lock_guard lock(Cur().mutex);
    Cur().push = std::move(push);
}

void Services::Reset() {
    SetAnalytics(nullptr);
    SetAds(nullptr);
    SetPush(nullptr);
    SetAdTexts(nullptr);
}

void Services::SetAdTexts(AdTextProvider texts) {
    auto provider = texts ? std::make_shared<const AdTextProvider>(std::move(texts)) : nullptr;
    std::lock_guard lock(Cur().mutex);
    Cur().adTexts = std::move(provider);
}

std::string Services::AdTextFor(AdText text) {
    std::shared_ptr<const AdTextProvider> provider;
    {
        std::lock_guard lock(Cur().mutex);
        provider = Cur().adTexts;
    }
    // Asked outside the lock: the game's provider may call into the services.
    return provider ? (*provider)(text) : std::string();
}

}  // namespace vx
