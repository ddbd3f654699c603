#pragma once
// The timeline trace of a match test (core/trace.h), kept line by line.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trace.h"
#include "match/partida.h"

namespace vorlix::prueba {

// The timeline trace of a test, line by line with the time written in each.
struct Traza {
    struct Linea {
        double t;
        std::string texto;
    };
    Traza() {
        vx::Trace::Open([this](const std::string& l) {
            const size_t i = l.find("\"t\":") + 4;
            lineas.push_back({std::stod(l.substr(i)), l});
        });
    }
    ~Traza() { vx::Trace::Close(); }
    Traza(const Traza&) = delete;
    Traza& operator=(const Traza&) = delete;

    static bool Tiene(const std::string& l, std::initializer_list<std::string_view> trozos) {
        for (std::string_view t : trozos)
            if (l.find(t) == std::string::npos) return false;
        return true;
    }
    // The times of the lines holding every fragment, in order.
    std::vector<double> Tiempos(std::initializer_list<std::string_view> trozos) const {
        std::vector<double> ts;
        for (const auto& l : lineas)
            if (Tiene(l.texto, trozos)) ts.push_back(l.t);
        return ts;
    }
    int Cuenta(std::initializer_list<std::string_view> trozos) const {
        return int(Tiempos(trozos).size());
    }
    std::optional<double> Primero(std::initializer_list<std::string_view> trozos) const {
        const auto ts = Tiempos(trozos);
        if (ts.empty()) return std::nullopt;
        return ts.front();
    }
    // Steps until one more line check has run; its trace time, or nothing.
    std::optional<double> EsperarComprobacion(Partida& p, int maxFrames = 600) {
        const int antes = Cuenta({"\"ev\":\"check\""});
        if (!p.h.StepUntil([&] { return Cuenta({"\"ev\":\"check\""}) > antes; }, maxFrames))
            return std::nullopt;
        return Tiempos({"\"ev\":\"check\""}).back();
    }

    std::vector<Linea> lineas;
};

}  // namespace vorlix::prueba
