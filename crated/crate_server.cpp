#include "crated/crate_server.h"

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
  builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::CQ_TIMEOUT_MSEC, 3600 * 1000);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (*port == 0) server.reset();
  return server;
}

}  // namespace crated
