#pragma once
// The outside services the game calls: adverts, analytics, push messages. Each is an
// interface shaped as the game needs it, with a local stand-in that needs no network:
//
//   HouseAds        the game's own adverts, drawn as objects: a bottom banner strip and
//                   full-screen interstitial and rewarded overlays with a close button. Each
//                   becomes ready `ads_load_seconds` of game time after start-up and again
//                   after it was shown.
//   LocalAnalytics  a dependency check that completes on a worker thread (setting
//                   "analytics_fail" = 1 makes it fail); each logged event is appended as one
//                   JSON line to analytics.jsonl in the data folder.
//   LocalPush       hands out a random registration token and delivers the messages it is
//                   given (Deliver, or the "push_message" setting, "sender|message id").
//
// A real service plugs in with Services::Set...; Services::Reset goes back to the stand-ins.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"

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

class HouseAds : public AdsService {
  public:
    enum class Kind { Banner, Interstitial, Rewarded };

    bool IsInitialized() const override;
    void Initialize() override;
    void GrantConsent() override { consent_ = true; }
    bool HasConsent() const override { return consent_; }
    void ShowBanner(AdPosition position) override;
    void HideBanner() override;
    bool IsInterstitialReady() const override { return IsReady(Kind::Interstitial); }
    void ShowInterstitial() override { ShowOverlay(Kind::Interstitial); }
    bool IsRewardedReady() const override { return IsReady(Kind::Rewarded); }
    void ShowRewarded() override { ShowOverlay(Kind::Rewarded); }

    // The advert's object while it is on screen, else none.
    Object* Shown(Kind kind) const;
    // Closes a shown interstitial or rewarded advert, as its close button does.
    void Close(Kind kind);
    // Game time from start-up, or from a showing, to the next advert being ready.
    static float LoadSeconds();

  private:
    struct Slot {
        Ref<Object> object;
        double readyAt = 0;
    };
    bool IsReady(Kind kind) const;
    void ShowOverlay(Kind kind);
    Slot& slot(Kind k) { return slots_[int(k)]; }
    const Slot& slot(Kind k) const { return slots_[int(k)]; }

    Engine* engine_ = nullptr;  // the engine the adverts were started in
    bool consent_ = false;
    Slot slots_[3];
};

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

class LocalAnalytics : public AnalyticsService {
  public:
    // Events go to `file`; by default analytics.jsonl in the data folder.
    explicit LocalAnalytics(std::filesystem::path file = {});
    ~LocalAnalytics() override;

    void CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameter,
                  const std::string& value) override;
    void LogEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override;
    std::string SelectContentEvent() const override { return "select_content"; }

    // Waits until every dependency check started so far has completed.
    void Join();
    const std::filesystem::path& file() const { return file_; }

    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };
    // Every event logged by this client, in the order logged.
    std::vector<Event> Events() const;

    // One event as its JSON line (without the line break).
    static std::string JsonLine(const std::string& time, const Event& event);

  private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::ofstream out_;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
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

class LocalPush : public PushService {
  public:
    LocalPush();
    // A token handler receives the registration token when it is added.
    void AddTokenReceived(TokenHandler handler) override;
    void AddMessageReceived(MessageHandler handler) override;
    // Hands `message` to every message handler.
    void Deliver(const PushMessage& message);

    // Whether `token` is the token this client handed out (it is shown to nobody).
    bool IsToken(const std::string& token) const;

  private:
    mutable std::mutex mutex_;
    std::string token_;
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
    std::string debugMessage_;  // "sender|message id", delivered once handlers exist
};

// ---------------------------------------------------------------- the services in use

class Services {
  public:
    static AdsService& Ads();
    static AnalyticsService& Analytics();
    static PushService& Push();
    static void SetAds(std::unique_ptr<AdsService> ads);
    static void SetAnalytics(std::unique_ptr<AnalyticsService> analytics);
    static void SetPush(std::unique_ptr<PushService> push);
    // Fresh local stand-ins (they are made on first use).
    static void Reset();
};

}  // namespace vx
