#pragma once
// The room screen "Online": create a room or join one by its code, before an online match.
//
//   choice --Create a room--> the room's code (in the browser also the link that joins it),
//                             "Waiting for your friend to join…", Cancel
//          --Join a room----> the code typed (the keyboard or the letter buttons), Erase,
//                             Cancel; the sixth letter button joins, on a keyboard Enter
//                             does (Backspace erases)
//
// A wrong or expired code, or a server out of reach, says so in one line and the code can be
// typed again. Once both seats are taken the match screen follows. Cancel leaves the room and
// goes back to the choice; Escape from the choice goes back to the menu. The session
// (JuegoOnline) is stepped here until the match screen takes it over. A run started to join a
// room (a shared link) comes here with that code typed.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace vorlix {

class Ctrl_Online : public vx::Component {
  public:
    // The characters of a room's code, without look-alikes (the server's alphabet).
    static constexpr char kLetras[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    static constexpr size_t kLargoCodigo = 6;

    vx::Ref<vx::Object> vEleccion;
    vx::Ref<vx::Object> vCrear;
    vx::Ref<vx::Object> vUnirse;
    vx::Ref<vx::Label> txtCodigo;      // the created room's code
    vx::Ref<vx::Label> txtEnlace;      // the address that joins it, where the build has one
    vx::Ref<vx::Object> goConectando;  // while the connection opens
    vx::Ref<vx::Object> goEsperando;   // the room is made, the friend has not come
    vx::Ref<vx::Label> txtEscrito;     // the code typed so far
    vx::Ref<vx::Object> goCodigoMal;   // a wrong or expired code
    vx::Ref<vx::Object> goSinServidor;

    void ClickCrear();
    void ClickUnirse();
    void ClickLetra(int indice);
    void ClickBorrar();
    void ClickCancelar();
    void ClickVolver();

    const std::string& escrito() const { return escrito_; }

    void Start() override;
    void Update() override;

  private:
    void Mostrar(vx::Object* panel);
    // Leaves the room being made or joined (if any) and the code typed, and shows `panel`.
    void Dejar(vx::Object* panel);
    void Escribir(char letra);
    void Unirse();  // with the whole code typed
    bool Tecla(const vx::KeyPress& tecla);

    std::string escrito_;
    std::string codigoEnlace_;  // the code whose link is shown
    bool uniendo_ = false;
};

}  // namespace vorlix
