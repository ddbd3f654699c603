#pragma once
// The store's page of this application: the "store_url" setting, which ends in
// "/store/apps/details?id=", followed by the package identifier.
#include <string>

namespace vorlix {

std::string DireccionTienda();

}  // namespace vorlix
