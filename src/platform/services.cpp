#include "platform/services.h"

#include <mutex>
#include <utility>

#include "platform/local/house_ads.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_push.h"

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
};
Current& Cur() {
    static Current c;
    return c;
}
}  // namespace

AdsService& Services::Ads() {
    std::lock_guard lock(Cur().mutex);
    if (!Cur().ads) Cur().ads = std::make_unique<HouseAds>();
    return *Cur().ads;
}

AnalyticsService& Services::Analytics() {
    std::lock_guard lock(Cur().mutex);
    if (!Cur().analytics) Cur().analytics = std::make_unique<LocalAnalytics>();
    return *Cur().analytics;
}

PushService& Services::Push() {
    std::lock_guard lock(Cur().mutex);
    if (!Cur().push) Cur().push = std::make_unique<LocalPush>();
    return *Cur().push;
}

void Services::SetAds(std::unique_ptr<AdsService> ads) {
    // The mutex is not recursive and the previous service is destroyed while it is held, so an
    // advert service's destructor must not call into Services.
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
    // Each call takes the lock by itself, so another thread can see some slots already cleared and
    // others not.
    SetAnalytics(nullptr);
    SetAds(nullptr);
    SetPush(nullptr);
    SetAdTexts(nullptr);
}

void Services::SetAdTexts(AdTextProvider texts) {
    // An empty function is stored as null, so the null test in AdTextFor is enough to keep it from
    // being called.
    auto provider = texts ? std::make_shared<const AdTextProvider>(std::move(texts)) : nullptr;
    std::lock_guard lock(Cur().mutex);
    Cur().adTexts = std::move(provider);
}

std::string Services::AdTextFor(AdText text) {
    // This copy keeps the provider alive during the call even if SetAdTexts replaces it meanwhile.
    std::shared_ptr<const AdTextProvider> provider;
    {
        std::lock_guard lock(Cur().mutex);
        provider = Cur().adTexts;
    }
    // Asked outside the lock: the game's provider may call into the services.
    return provider ? (*provider)(text) : std::string();
}

}  // namespace vx
