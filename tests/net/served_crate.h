#pragma once
// camview-crated's service on a loopback port of the test's own, over a simulated bench or
// any link, and a client of it.

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <string>

#include "crated/crate_server.h"
#include "crated/crate_service.h"

class ServedCrate {
 public:
  // Port 0: any free one.
  explicit ServedCrate(const crated::ServiceSettings& settings, int port = 0)
      : service_(settings) {
    server_ = crated::start_server(service_, "127.0.0.1:" + std::to_string(port),
                                   grpc::InsecureServerCredentials(), &port_);
  }
  ~ServedCrate() { stop(); }
  ServedCrate(const ServedCrate&) = delete;
  ServedCrate& operator=(const ServedCrate&) = delete;

  int port() const { return port_; }
  std::string target() const { return "127.0.0.1:" + std::to_string(port_); }
  // Calls under way are cancelled, as when the server goes away.
  void stop() {
    if (server_) server_->Shutdown(std::chrono::system_clock::now());
    server_.reset();
  }

 private:
  crated::CrateService service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

// The settings of a server of `link` as camview-crated makes them.
inline crated::ServiceSettings settings_for(CrateLink& link) {
  crated::ServiceSettings settings;
  settings.link = &link;
  settings.bounds.max_wait_ms = 10 * 60 * 1000;
  settings.bounds.max_total_wait_ms = settings.bounds.max_wait_ms + 1000;
  return settings;
}
