#pragma once
// Logs what the push-message client reports. Attached once the analytics client is ready.
#include <string>

#include "engine/services.h"

namespace vorlix {

class FirebaseNotifController {
  public:
    static void InitFirebaseNotif();
    // Logs that a registration token arrived; the token itself is written nowhere.
    static void OnTokenRecieved(vx::PushService& sender, const std::string& token);
    static void OnMessageReceived(vx::PushService& sender, const vx::PushMessage& e);
};

}  // namespace vorlix
