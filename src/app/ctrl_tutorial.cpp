/*
 * Drives a paged window in which each change of page goes through CambiarPanelAct. Start opens
 * page 0, AvanzarPanel steps from the current one, and both rely on its range check. pAct is the
 * only state kept here, and the buttons and counter are worked out again from it and the list's
 * size on each change.
 */
#include "app/ctrl_tutorial.h"

#include <string>

#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"

namespace vorlix {

namespace {
constexpr float kOpacidadAtenuado = 0.3f;
}  // namespace

void Ctrl_Tutorial::Awake() {
    std::string faltan;
    // An object lacking either component counts as missing, and all names are gathered into one
    // line, such as "botSig, txtNums".
    auto exigirBoton = [&faltan](const vx::Ref<vx::Object>& b, const char* campo) {
        if (!b || !b->Get<vx::Button>() || !b->Get<vx::CanvasGroup>())
            faltan += std::string(faltan.empty() ? "" : ", ") + campo;
    };
    exigirBoton(botSig, "botSig");
    exigirBoton(botAnt, "botAnt");
    exigirBoton(botCerrar, "botCerrar");
    if (!txtNums) faltan += std::string(faltan.empty() ? "" : ", ") + "txtNums";
    if (lPanelesTutorial.empty())
        faltan += std::string(faltan.empty() ? "" : ", ") + "lPanelesTutorial";
    if (!faltan.empty())
        vx::Log::Error("the tutorial window '" + object().name() + "' lacks " + faltan);
}

void Ctrl_Tutorial::Start() {
    CambiarPanelAct(0);
}

void Ctrl_Tutorial::CambiarPanelAct(int panelNuevo) {
    const int n = int(lPanelesTutorial.size());
    if (panelNuevo < 0 || panelNuevo >= n) {
        vx::Log::Error("tutorial: no page " + std::to_string(panelNuevo) + " among " +
                       std::to_string(n));
        return;
    }
    // Hiding comes before showing because both may be the same page: Start asks for 0 while pAct
    // is already 0, and the reverse order would leave it hidden.
    if (pAct >= 0 && pAct < n && lPanelesTutorial[size_t(pAct)])
        lPanelesTutorial[size_t(pAct)]->SetActive(false);
    if (lPanelesTutorial[size_t(panelNuevo)]) lPanelesTutorial[size_t(panelNuevo)]->SetActive(true);
    pAct = panelNuevo;
    ActivarBoton(panelNuevo < n - 1, botSig.get());
    ActivarBoton(pAct > 0, botAnt.get());
    ActivarBoton(pAct == n - 1, botCerrar.get());
    if (txtNums) txtNums->text = std::to_string(panelNuevo + 1) + "/" + std::to_string(n);
}

void Ctrl_Tutorial::AvanzarPanel(int dir) {
    // At page 0 a step of -1 asks for page -1, which is refused, so pAct stays 0.
    CambiarPanelAct(pAct + dir);
}

void Ctrl_Tutorial::ClickCerrar() {
    // Not saved here: the store reaches its file with its next save.
    vx::Prefs::SetInt(PrefKeys::TutorialVisto, 1);
    object().SetActive(false);
}

void Ctrl_Tutorial::ActivarBoton(bool activar, vx::Object* btn) {
    if (!btn) return;
    if (auto* grupo = btn->Get<vx::CanvasGroup>())
        grupo->alpha = activar ? 1.0f : kOpacidadAtenuado;
    if (auto* boton = btn->Get<vx::Button>()) boton->interactable = activar;
}

}  // namespace vorlix
