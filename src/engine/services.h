#pragma once
// The outside services the game calls: adverts, analytics, push messages. Each is an
// interface shaped as the game needs it; `Services` holds the one in use of each.
//
// Until another is set, the locator makes one with the makers the start-up code installed
// (platform/host.h, InstallLocalServices: the local stand-ins, which need no network: house
// adverts drawn as objects, an analytics log file, a push client that is fed its messages).
// A real service plugs in with Services::Set...; Services::Reset goes back to the makers.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// ---------------------------------------------------------------- adverts

enum class AdPosition { Top, Bottom };

class AdsService {
  public:
    virtual ~AdsService() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    // The user's data-privacy consent for personalised adverts.
    virtual void GrantConsent() = 0;
    virtual bool HasConsent() const = 0;
    virtual void ShowBanner(AdPosition position) = 0;
    virtual void HideBanner() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedReady() const = 0;
    virtual void ShowRewarded() = 0;
};

// The texts of adverts that the game draws itself. They are game content: the game provides
// them, in its current language, through Services::SetAdTexts.
enum class AdText { Banner, Interstitial, Rewarded };
using AdTextProvider = std::function<std::string(AdText)>;

// ---------------------------------------------------------------- analytics

enum class AnalyticsStatus { Available, Unavailable };
const char* StatusName(AnalyticsStatus status);

struct AnalyticsParameter {
    std::string name;
    std::string value;
};

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    // Checks (and where it can, fixes) what the client needs; `done` receives the outcome,
    // possibly on another thread.
    virtual void CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameter,
                          const std::string& value) = 0;
    virtual void LogEvent(const std::string& name,
                          const std::vector<AnalyticsParameter>& parameters) = 0;
    // The name of the standard "the user chose a piece of content" event.
    virtual std::string SelectContentEvent() const = 0;
};

// ---------------------------------------------------------------- push messages

struct PushMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
};

class PushService {
  public:
    using TokenHandler = std::function<void(PushService& sender, const std::string& token)>;
    using MessageHandler = std::function<void(PushService& sender, const PushMessage& message)>;
    virtual ~PushService() = default;
    // Handlers may be added from any thread; they are never removed.
    virtual void AddTokenReceived(TokenHandler handler) = 0;
    virtual void AddMessageReceived(MessageHandler handler) = 0;
};

// ---------------------------------------------------------------- the services in use

class Services {
  public:
    // What Ads(), Analytics() and Push() make when none is set, on first use (a stand-in may
    // need the data folder, known only once the platform has started).
    struct Makers {
        std::function<std::unique_ptr<AdsService>()> ads;
        std::function<std::unique_ptr<AnalyticsService>()> analytics;
        std::function<std::unique_ptr<PushService>()> push;
    };
    static void SetMakers(Makers makers);

    static AdsService& Ads();
    static AnalyticsService& Analytics();
    static PushService& Push();
    static void SetAds(std::unique_ptr<AdsService> ads);
    static void SetAnalytics(std::unique_ptr<AnalyticsService> analytics);
    static void SetPush(std::unique_ptr<PushService> push);
    // Fresh services from the makers (made on first use) and no advert texts.
    static void Reset();

    // The texts of the adverts the game draws itself; empty until the game provides them.
    static void SetAdTexts(AdTextProvider texts);
    static std::string AdTextFor(AdText text);
};

}  // namespace vx
