/*
 * Checks how SetText fills a label on its own object from the texts table, in the game manager's
 * current language. SetUp writes a small table to a scratch folder and makes it the resource root,
 * and Arrancar then starts a manager that loads it. Etiqueta builds a bound label, which has its
 * text at once if a manager exists. Later changes to language_ reach the label when a frame runs,
 * so tests call Step between the change and the check.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/entorno.h"
#include "app/game_manager.h"
#include "engine/ui.h"
#include "texts/game_texts_container.h"
#include "texts/set_text.h"

using vorlix::GameManager;
using vorlix::SetText;
using vorlix::Texts::LanguageCode;

namespace {

class TextBindingTest : public prueba::Entorno {
  protected:
    void SetUp() override {
        Entorno::SetUp();
        const auto dir = prueba::CarpetaTemporal("textos");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // an engine reads it.
        std::ofstream(dir / "Texts.csv") << "Code,EN,ES,DE\n"
                                            "saludo,Hello,Hola,Hallo\n"
                                            "lineas,One<br>Two,Uno<br>Dos,Eins<br>Zwei\n";
        // Has to come after Entorno::SetUp, which points the root at the shipped assets and would
        // undo this.
        vx::Resources::SetRoot(dir);
    }

    // A label object with the given kinds of label and a binding to `code`, built at once.
    template <class... Kinds>
    vx::Object& Etiqueta(const std::string& code) {
        vx::Object* o = nullptr;
        // Inside a build the object wakes only when the build is done. Added outside one, SetText
        // would wake at once, before textCode is assigned on the line that adds it.
        h->engine().Build([&] {
            o = &h->engine().Create("etiqueta");
            (o->Add<Kinds>(), ...);
            o->Add<SetText>().textCode = code;
        });
        return *o;
    }
    static const std::string& Texto(vx::Object& o) { return o.Get<vx::Label>()->text; }
};

TEST_F(TextBindingTest, LabelShowsItsTextAtOnceAndFollowsALanguageChangeOnTheNextFrame) {
    Arrancar();
    vx::Object& o = Etiqueta<vx::Label>("saludo");
    EXPECT_EQ(Texto(o), "Hello");
    h->Step();
    GameManager::Instance->language_ = LanguageCode::ES;
    // Assigning language_ notifies nobody; the binding notices the difference in the next frame.
    EXPECT_EQ(Texto(o), "Hello");
    h->Step();
    EXPECT_EQ(Texto(o), "Hola");
    EXPECT_EQ(o.Get<SetText>()->GetRawText(), "Hola");
}

TEST_F(TextBindingTest, LookupsGiveTheTableFallbacksAndLineBreaks) {
    struct Caso {
        const char* code;
        const char* texto;
    };
    // The table's "Eins<br>Zwei" comes out with a carriage return and line feed in place of the
    // tag, and an unknown code comes back followed by " Key Not Found".
    const Caso casos[] = {
        {"saludo", "Hallo"},
        {"lineas", "Eins\r\nZwei"},
        {"no_existe", "no_existe Key Not Found"},
    };
    Arrancar();
    // Set before the labels are built, so each one reads German at creation and no Step is needed.
    GameManager::Instance->language_ = LanguageCode::DE;
    for (const auto& c : casos) {
        EXPECT_EQ(GameManager::Instance->GetTraduccion(c.code), c.texto);
        vx::Object& o = Etiqueta<vx::Label>(c.code);
        EXPECT_EQ(Texto(o), c.texto);
    }
}

TEST_F(TextBindingTest, OnlyTheFirstKindOfLabelOnAnObjectIsFilled) {
    Arrancar();
    // The rich label is added first on purpose, to show that the order of components does not
    // decide which is filled.
    vx::Object& plainYRich = Etiqueta<vx::RichLabel, vx::Label>("saludo");
    vx::Object& richYMundo = Etiqueta<vx::WorldRichLabel, vx::RichLabel>("saludo");
    vx::Object& mundo = Etiqueta<vx::WorldRichLabel>("saludo");
    // The plain label wins whatever the order on the object.
    vx::Label* plain = nullptr;
    vx::RichLabel* rich = nullptr;
    for (auto& c : plainYRich.components()) {
        // Compares the exact type, since a dynamic_cast would also accept a kind derived from the
        // wanted one.
        if (typeid(*c) == typeid(vx::Label)) plain = static_cast<vx::Label*>(c.get());
        if (typeid(*c) == typeid(vx::RichLabel)) rich = static_cast<vx::RichLabel*>(c.get());
    }
    ASSERT_TRUE(plain && rich);
    EXPECT_EQ(plain->text, "Hello");
    EXPECT_EQ(rich->text, "");
    // Then the interface's rich label, then the world's.
    EXPECT_EQ(richYMundo.Get<vx::WorldRichLabel>()->text, "");
    for (auto& c : richYMundo.components()) {
        if (typeid(*c) == typeid(vx::RichLabel)) {
            EXPECT_EQ(static_cast<vx::RichLabel*>(c.get())->text, "Hello");
        }
    }
    EXPECT_EQ(mundo.Get<vx::WorldRichLabel>()->text, "Hello");
}

TEST_F(TextBindingTest, WithoutAGameManagerLabelsStayEmptyAndFillOnceOneExists) {
    // Arrancar would create the manager, so the engine is built by hand here.
    h = std::make_unique<vx::Headless>();
    vx::Object* creado = nullptr;
    h->engine().Build([&] {
        creado = &h->engine().Create("etiqueta");
        // A visible starting text proves that the binding cleared the label, not that it was blank
        // all along.
        creado->Add<vx::Label>().text = "from the screen";
        creado->Add<SetText>().textCode = "saludo";
    });
    vx::Object& o = *creado;
    h->Step();
    EXPECT_EQ(Texto(o), "");  // cleared at creation
    EXPECT_EQ(o.Get<SetText>()->GetRawText(), "");
    h->Step();
    // The label is not rebuilt; its existing binding finds the new manager within the next frame.
    vorlix::CrearObjetoPersistente(h->engine());
    h->Step();
    EXPECT_EQ(Texto(o), "Hello");
}

TEST_F(TextBindingTest, ALabelWithoutACodeShowsMissingInEveryLanguage) {
    Arrancar();
    vx::Object& o = Etiqueta<vx::Label>("");
    // An empty code shows this fixed word instead of the " Key Not Found" form, while GetRawText
    // stays empty.
    EXPECT_EQ(Texto(o), "Missing");
    GameManager::Instance->language_ = LanguageCode::ES;
    h->StepFrames(2);
    EXPECT_EQ(Texto(o), "Missing");
    EXPECT_EQ(o.Get<SetText>()->GetRawText(), "");
}

TEST_F(TextBindingTest, ALanguageChangedAndRestoredWithinAFrameCausesNoRefresh) {
    Arrancar();
    vx::Object& o = Etiqueta<vx::Label>("saludo");
    h->Step();
    // A mark that any refresh would overwrite with "Hello".
    o.Get<vx::Label>()->text = "untouched";
    GameManager::Instance->language_ = LanguageCode::ES;
    // By the next frame the language is EN again, the same as the binding last saw, so it has
    // nothing to do.
    GameManager::Instance->language_ = LanguageCode::EN;
    h->Step();
    EXPECT_EQ(Texto(o), "untouched");
}

TEST_F(TextBindingTest, AMissingTextsResourceLeavesAnEmptyTableAndSaysSo) {
    // Replaces the folder from SetUp with one that has no Texts.csv, before start-up tries to load
    // it.
    vx::Resources::SetRoot(prueba::CarpetaTemporal("sin-textos"));
    Arrancar();
    EXPECT_TRUE(GameManager::Instance->textsContainer_->texts_.texts_.empty());
    EXPECT_GE(captura->Count("Texts"), 1u);
    // Lookups still work on the empty table and give the usual fallback for an unknown code.
    EXPECT_EQ(GameManager::Instance->GetTraduccion("saludo"), "saludo Key Not Found");
}

TEST_F(TextBindingTest, TheShippedTextsFileGivesTheRatingWindowItsTexts) {
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    Arrancar();
    vx::Object* pregunta = GameManager::Instance->vRate->Find("Pregunta");
    ASSERT_NE(pregunta, nullptr);
    // The window starts hidden, so it is shown and given a frame before its text is read.
    GameManager::Instance->vRate->SetActive(true);
    h->Step();
    const std::string texto = pregunta->Get<vx::Label>()->text;
    EXPECT_FALSE(texto.empty());
    // Only the fallback is ruled out, not a wording required, so the shipped text can be edited
    // without breaking this test.
    EXPECT_EQ(texto.find("Key Not Found"), std::string::npos);
}

}  // namespace
