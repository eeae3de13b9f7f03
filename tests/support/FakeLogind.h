#pragma once
// A stand-in for logind on a bus of the test's own: a private dbus-daemon, and on it a service
// that owns org.freedesktop.login1 and answers Manager.Inhibit as logind does, with the writing
// end of a pipe whose reading end it keeps (it reads the end of the file once every copy of the
// lock is closed, which is how logind sees a lock given back). While the object lives,
// DBUS_SYSTEM_BUS_ADDRESS names that bus, for the code under test and the programs it starts.
// No toolkit: the bench updater's tests use it too.
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FakeLogind {
 public:
  // withLogind false: the bus alone, with nobody owning logind's name on it.
  explicit FakeLogind(bool withLogind = true);
  ~FakeLogind();
  FakeLogind(const FakeLogind&) = delete;
  FakeLogind& operator=(const FakeLogind&) = delete;

  // Why the bus could not be had (no dbus-daemon here), or empty once it runs.
  const std::string& Problem() const { return problem_; }
  const std::string& Address() const { return address_; }
  // A busy logind: each Inhibit is answered ms after it came (the lock taken then); 0 at once.
  void AnswerAfter(int ms) { answerAfterMs_ = ms; }

  struct Lock {
    std::string what, who, why, mode;
    bool released = false;
  };
  // Every lock handed out so far, in order, and whether it has been given back.
  std::vector<Lock> Locks() const;
  // The Inhibit calls that came so far, answered or not.
  int Asked() const { return asked_; }
  int Held() const;
  // Waits until done() holds, or ms have passed; done()'s last answer.
  bool WaitUntil(const std::function<bool()>& done, int ms = 10000) const;

 private:
  struct Taken {
    Lock lock;
    int readEnd;
  };
  static int Inhibit(sd_bus_message* message, void* self, sd_bus_error* error);
  bool StartDaemon();
  bool StartService();
  void Serve();

  std::string problem_, address_, savedAddress_;
  bool hadAddress_ = false;
  pid_t daemon_ = -1;
  sd_bus* bus_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<int> answerAfterMs_{0};
  std::atomic<int> asked_{0};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Taken> taken_;
};

}  // namespace testsupport
