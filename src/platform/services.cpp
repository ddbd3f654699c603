#include "platform/services.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>

#include "platform/host.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace vx {

// ---------------------------------------------------------------- HouseAds

namespace {
double Now() {
    return Engine::Current() ? Engine::Current()->time() : 0.0;
}

// Keeps a shown overlay above the objects of a screen loaded while it is up.
struct StayOnTop : Component {
    void Awake() override {
        engine().OnScreenLoaded(this, [this](const std::string&) {
            if (object().activeSelf()) object().SetAsLastSibling();
        });
    }
};

Object& MakeLabel(Engine& e, Object& parent, const char* name, const std::string& text, Vec3 pos,
                  Vec2 size, float fontSize) {
    Object& o = e.Create(name, &parent);
    o.localPosition = pos;
    o.size = size;
    auto& l = o.Add<Label>();
    l.text = text;
    l.fontSize = fontSize;
    return o;
}
}  // namespace

float HouseAds::LoadSeconds() {
    const std::string v = Settings::Get("ads_load_seconds", "2");
    try {
        return std::max(0.0f, std::stof(v));
    } catch (...) {
        return 2.0f;
    }
}

bool HouseAds::IsInitialized() const {
    return engine_ && engine_ == Engine::Current() && slot(Kind::Banner).object;
}

void HouseAds::Initialize() {
    Engine* e = Engine::Current();
    if (!e) return;
    engine_ = e;
    const double ready = e->time() + double(LoadSeconds());
    e->Build([&] {
        // The banner strip along the bottom edge.
        Object& banner = e->Create("AdBanner");
        banner.anchor = Anchor::Bottom;
        banner.size = {1080, 170};
        banner.localPosition = {0, 85, 0};
        banner.Add<Image>().sprite = "ad_banner";
        MakeLabel(*e, banner, "Text", "Vorlix - four in a row, crazy rules included", {0, 0, 0},
                  {1000, 150}, 44);
        banner.SetActive(false);
        e->MakePersistent(&banner);
        slot(Kind::Banner).object = &banner;

        for (Kind k : {Kind::Interstitial, Kind::Rewarded}) {
            const bool rewarded = k == Kind::Rewarded;
            Object& ov = e->Create(rewarded ? "AdRewarded" : "AdInterstitial");
            ov.Add<Image>().sprite = "ad_overlay";
            ov.Add<Button>();  // takes the taps meant for what lies beneath
            ov.Add<StayOnTop>();
            MakeLabel(*e, ov, "Text",
                      rewarded ? "Thanks for watching!" : "Vorlix\nfour in a row, crazy rules",
                      {0, 200, 0}, {900, 400}, 72);
            Object& close = e->Create("Close", &ov);
            close.size = {140, 140};
            close.Add<Image>().sprite = "button_close";
            close.Add<Button>().onClick = [this, k] { Close(k); };
            ov.SetActive(false);
            e->MakePersistent(&ov);
            slot(k).object = &ov;
            slot(k).readyAt = ready;
        }
    });
}

bool HouseAds::IsReady(Kind kind) const {
    if (!IsInitialized()) return false;
    const Slot& s = slot(kind);
    return s.object && !s.object->activeSelf() && Now() + 1e-6 >= s.readyAt;
}

void HouseAds::ShowBanner(AdPosition position) {
    if (!IsInitialized()) return;
    Object& b = *slot(Kind::Banner).object;
    const float h = b.size.y * 0.5f;
    b.anchor = position == AdPosition::Top ? Anchor::Top : Anchor::Bottom;
    b.localPosition = {0, position == AdPosition::Top ? -h : h, 0};
    b.SetActive(true);
    b.SetAsLastSibling();
}

void HouseAds::HideBanner() {
    if (IsInitialized()) slot(Kind::Banner).object->SetActive(false);
}

void HouseAds::ShowOverlay(Kind kind) {
    if (!IsReady(kind)) return;
    Object& ov = *slot(kind).object;
    const Vec2 half = ov.engine().camera().VisibleHalfSize();
    ov.size = {half.x * 2, half.y * 2};
    if (Object* close = ov.Find("Close")) close->localPosition = {half.x - 110, half.y - 110, 0};
    ov.SetActive(true);
    ov.SetAsLastSibling();
    slot(kind).readyAt = Now() + double(LoadSeconds());
}

void HouseAds::Close(Kind kind) {
    if (Object* o = Shown(kind)) o->SetActive(false);
}

Object* HouseAds::Shown(Kind kind) const {
    if (!IsInitialized()) return nullptr;
    Object* o = slot(kind).object.get();
    return o && o->activeSelf() ? o : nullptr;
}

// ---------------------------------------------------------------- LocalAnalytics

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
// Wall-clock time in UTC, ISO 8601 with milliseconds.
std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::filesystem::path file)
    : file_(file.empty() ? DataDir() / "analytics.jsonl" : std::move(file)) {}

LocalAnalytics::~LocalAnalytics() {
    Join();
}

void LocalAnalytics::Join() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

void LocalAnalytics::CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) {
    // Settings are read here, on the caller's thread; the worker only reports.
    const bool fail = Settings::Get("analytics_fail") == "1";
    const AnalyticsStatus status = fail ? AnalyticsStatus::Unavailable : AnalyticsStatus::Available;
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back([status, done = std::move(done)] {
        if (done) done(status);
    });
}

std::string LocalAnalytics::JsonLine(const std::string& time, const Event& event) {
    std::string line = "{\"time\":" + JsonString(time) + ",\"name\":" + JsonString(event.name) +
                       ",\"parameters\":{";
    for (size_t i = 0; i < event.parameters.size(); ++i) {
        if (i) line += ",";
        line += JsonString(event.parameters[i].name) + ":" + JsonString(event.parameters[i].value);
    }
    return line + "}}";
}

void LocalAnalytics::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void LocalAnalytics::LogEvent(const std::string& name, const std::string& parameter,
                              const std::string& value) {
    LogEvent(name, std::vector<AnalyticsParameter>{{parameter, value}});
}

void LocalAnalytics::LogEvent(const std::string& name,
                              const std::vector<AnalyticsParameter>& parameters) {
    Event event{name, parameters};
    const std::string line = JsonLine(UtcNow(), event);
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    if (!out_.is_open()) out_.open(file_, std::ios::app | std::ios::binary);
    out_ << line << '\n';
    out_.flush();
    if (!out_) {
        Log::Error("could not append to " + file_.string());
        out_.close();
        out_.clear();
    }
}

std::vector<LocalAnalytics::Event> LocalAnalytics::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// ---------------------------------------------------------------- LocalPush

LocalPush::LocalPush() {
    std::random_device rd;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 64; ++i) token_ += kHex[rd() % 16];
    debugMessage_ = Settings::Get("push_message");
}

bool LocalPush::IsToken(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return token == token_;
}

void LocalPush::AddTokenReceived(TokenHandler handler) {
    std::string token;
    {
        std::lock_guard lock(mutex_);
        tokenHandlers_.push_back(handler);
        token = token_;
    }
    if (handler) handler(*this, token);
}

void LocalPush::AddMessageReceived(MessageHandler handler) {
    std::string debug;
    {
        std::lock_guard lock(mutex_);
        messageHandlers_.push_back(std::move(handler));
        debug.swap(debugMessage_);
    }
    if (debug.empty()) return;
    const size_t bar = debug.find('|');
    Deliver({debug.substr(0, bar), bar == std::string::npos ? "" : debug.substr(bar + 1), {}});
}

void LocalPush::Deliver(const PushMessage& message) {
    std::vector<MessageHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = messageHandlers_;
    }
    for (auto& h : handlers)
        if (h) h(*this, message);
}

// ---------------------------------------------------------------- Services

namespace {
struct Current {
    std::mutex mutex;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<PushService> push;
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
}

}  // namespace vx
