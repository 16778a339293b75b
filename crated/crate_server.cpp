#include "crated/crate_server.h"

#include <climits>

namespace crated {

std::unique_ptr<grpc::Server> start_server(CrateService& service, const std::string& address,
                                           const std::shared_ptr<grpc::ServerCredentials>& credentials,
                                           int* port) {
  grpc::ServerBuilder builder;
  builder.AddListeningPort(address, credentials, port);
  builder.RegisterService(&service);
  builder.SetMaxReceiveMessageSize(kLongestMessage);
  builder.SetMaxSendMessageSize(kLongestMessage);
  grpc::ResourceQuota quota("camview-crated");
  quota.SetMaxThreads(8);
  builder.SetResourceQuota(quota);
  // Idle is idle: no keepalive pings (every two hours otherwise), no pings to estimate the
  // bandwidth after each record, and the pollers waiting for new streams not woken every
  // few seconds. A controller gone without a word is let go when the next one asks.
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, INT_MAX);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_BDP_PROBE, 0);
  builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::CQ_TIMEOUT_MSEC, 3600 * 1000);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (*port == 0) server.reset();
  return server;
}

}  // namespace crated
