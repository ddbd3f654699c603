/*
 * Registers two handlers with the push service that write to the log: a fixed line for a token,
 * the sender and id for a message.
 */
#include "services/firebase_notif_controller.h"

#include "core/log.h"

namespace vorlix {

void FirebaseNotifController::InitFirebaseNotif() {
    vx::PushService& push = vx::Services::Push();
    // Both handlers are static, so the registration depends on no object's lifetime.
    push.AddTokenReceived(&OnTokenRecieved);
    push.AddMessageReceived(&OnMessageReceived);
}

void FirebaseNotifController::OnTokenRecieved(vx::PushService&, const std::string&) {
    vx::Log::Line("Recieved registration Token");
}

void FirebaseNotifController::OnMessageReceived(vx::PushService&, const vx::PushMessage& e) {
    vx::Log::Line("From: " + e.from);
    vx::Log::Line("Message ID: " + e.messageId);
}

}  // namespace vorlix
