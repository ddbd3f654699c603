#pragma once
// The timeline events a test saw (core/trace.h), kept as their kind and their JSON from
// `ev` on (the match and the time left out), for as long as the recorder lives.
#include <string>
#include <vector>

#include "core/trace.h"

namespace vx::test {

class TimelineRecorder {
  public:
    struct Seen {
        EventKind kind;
        std::string fields;  // `"ev":"drop","player":1,...}`
    };
    TimelineRecorder()
        : id_(Trace::Observe([this](const TraceEvent& e) {
              const std::string line = ToJson(e);
              seen.push_back({e.kind(), line.substr(line.find("\"ev\""))});
          })) {}
    ~TimelineRecorder() { Trace::Forget(id_); }
    TimelineRecorder(const TimelineRecorder&) = delete;
    TimelineRecorder& operator=(const TimelineRecorder&) = delete;

    // The fields of the events of these kinds, in order.
    std::vector<std::string> Of(std::initializer_list<EventKind> kinds) const {
        std::vector<std::string> r;
        for (const Seen& s : seen)
            for (EventKind k : kinds)
                if (s.kind == k) r.push_back(s.fields);
        return r;
    }

    std::vector<Seen> seen;

  private:
    int id_;
};

}  // namespace vx::test
