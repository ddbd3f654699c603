#pragma once
// An analytics event kept until the analytics client is ready.
#include <string>
#include <utility>

namespace vorlix {

class FirebaseEvent {
  public:
    FirebaseEvent(bool isSelectContent, std::string str1, std::string str2)
        : isSelectContent_(isSelectContent), str1_(std::move(str1)), str2_(std::move(str2)) {}

    // True for a name-and-value event, false for a name-only one (the form of the call, not
    // how it will be sent).
    bool isSelectContent() const { return isSelectContent_; }
    const std::string& GetStr1() const { return str1_; }  // the event's name
    const std::string& GetStr2() const { return str2_; }  // its value; empty for name-only
    friend bool operator==(const FirebaseEvent&, const FirebaseEvent&) = default;

  private:
    bool isSelectContent_;
    std::string str1_;
    std::string str2_;
};

}  // namespace vorlix
