#pragma once
// The names screens are loaded by.
namespace vorlix {

inline constexpr char kPantallaSplash[] = "Splash";
inline constexpr char kPantallaJuego[] = "JuegoVorlix";
inline constexpr char kPantallaMenu[] = "Menu";
inline constexpr char kPantallaOnline[] = "Online";

}  // namespace vorlix
