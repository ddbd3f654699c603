/*
 * Joins the configured store address and the package identifier without adding any separator.
 */
#include "services/store_page.h"

#include "core/settings.h"
#include "engine/device.h"

namespace vorlix {

std::string DireccionTienda() {
    return vx::Settings::Get("store_url", "https://vorlix.example/store/apps/details?id=") +
           vx::Device::PackageId();
}

}  // namespace vorlix
