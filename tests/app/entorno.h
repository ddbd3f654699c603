#pragma once
// What the game's manager tests share: a clean set of platform services, a headless engine,
// and a few readers of what the engine holds. Header-only, used by tests/app and
// tests/services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/local/local_analytics.h"
#include "screens/persistent.h"
#include "support/clean_globals.h"
#include "support/scratch_folder.h"

namespace prueba {

// A fresh folder, removed when the test program ends.
inline std::filesystem::path CarpetaTemporal(const std::string& nombre) {
    return vx::test::ScratchPath(nombre);
}

inline std::string LeerArchivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An analytics client whose dependency check completes when the test says so.
struct AnaliticaManual : vx::AnalyticsService {
    struct Evento {
        std::string nombre;
        std::vector<vx::AnalyticsParameter> parametros;
        bool operator==(const Evento& o) const {
            if (nombre != o.nombre || parametros.size() != o.parametros.size()) return false;
            for (size_t i = 0; i < parametros.size(); ++i)
                if (parametros[i].name != o.parametros[i].name ||
                    parametros[i].value != o.parametros[i].value)
                    return false;
            return true;
        }
    };
    std::function<void(vx::AnalyticsStatus)> alTerminar;
    int comprobaciones = 0;
    std::vector<Evento> eventos;

    void CheckAndFixDependencies(std::function<void(vx::AnalyticsStatus)> done) override {
        ++comprobaciones;
        alTerminar = std::move(done);
    }
    void LogEvent(const std::string& name) override { eventos.push_back({name, {}}); }
    void LogEvent(const std::string& name, const std::string& p, const std::string& v) override {
        eventos.push_back({name, {{p, v}}});
    }
    void LogEvent(const std::string& name, const std::vector<vx::AnalyticsParameter>& ps) override {
        eventos.push_back({name, ps});
    }
    std::string SelectContentEvent() const override { return "select_content"; }
    void Completar(vx::AnalyticsStatus s) { alTerminar(s); }
};

// A clean platform for one test: in-memory preferences, no settings but the store address,
// the shipped assets, an English device, local stand-ins, addresses recorded, log captured.
class Entorno : public ::testing::Test {
  protected:
    void SetUp() override {
        limpio.emplace();
        datos = CarpetaTemporal("datos");
        vx::SetDataDir(datos);
        vx::Device::SetLocale("en_US.UTF-8");
        vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
        vx::Device::SetOpener([this](const std::string& url) { abiertas.push_back(url); });
        captura = std::make_unique<vx::Log::Capture>();
    }
    void TearDown() override {
        Parar();
        limpio.reset();
        captura.reset();
    }
    // Ends the engine; a dependency check still running on its worker finishes first.
    void Parar() {
        if (auto* local = dynamic_cast<vx::LocalAnalytics*>(&vx::Services::Analytics()))
            local->Join();
        h.reset();
    }
    // A headless engine with the persistent object built, stepped one frame. A local
    // analytics client's check has completed on its worker by the time this returns, so the
    // manager takes it up, and writes its lines, in the next frame, not at a moment of the
    // worker's choosing.
    vx::Headless& Arrancar() {
        h = std::make_unique<vx::Headless>();
        vorlix::CrearObjetoPersistente(h->engine());
        h->Step();
        if (auto* local = dynamic_cast<vx::LocalAnalytics*>(&vx::Services::Analytics()))
            local->Join();
        return *h;
    }
    AnaliticaManual& UsarAnaliticaManual() {
        auto a = std::make_unique<AnaliticaManual>();
        AnaliticaManual& ref = *a;
        vx::Services::SetAnalytics(std::move(a));
        return ref;
    }

    // Made in SetUp and gone in TearDown, so each test starts from a clean platform and leaves
    // one behind, also when it stops at a failed ASSERT.
    std::optional<vx::test::CleanGlobals> limpio;
    std::filesystem::path datos;
    std::unique_ptr<vx::Headless> h;
    std::unique_ptr<vx::Log::Capture> captura;
    std::vector<std::string> abiertas;
};

}  // namespace prueba
