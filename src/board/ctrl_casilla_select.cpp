/*
 * Shows the highlight at index posY and hides the rest.
 */
#include "board/ctrl_casilla_select.h"

namespace vorlix {

void Ctrl_CasillaSelect::SetCasillaPosY(int posY) {
    for (size_t i = 0; i < lCasillas.size(); ++i) lCasillas[i]->object().SetActive(int(i) == posY);
}

}  // namespace vorlix
