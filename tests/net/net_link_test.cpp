// The crate through camview-crated's service on the loopback: the readout and every driver
// call mean there what they mean beside the program, the readout's faults end it as they do
// there, a lost server is a crate that did not answer until it is back, one client controls
// the crate at a time, and a bad request is refused with its reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquire/read_data.h"
#include "camac/crate_link.h"
#include "net_crate/crate.grpc.pb.h"
#include "net_crate/list_wire.h"
#include "net_crate/remote_link.h"
#include "sim_crate/bench.h"
#include "sim_crate/crate_controller.h"
#include "sim_crate/cycle_log.h"
#include "sim_crate/sim_link.h"
#include "state/state.h"
#include "tests/acquire/readout_fixture.h"
#include "tests/crate/every_call.h"
#include "tests/net/served_crate.h"

namespace {

namespace wire = camview::crate::v1;

net::RemoteOptions at(const std::string& target) {
  net::RemoteOptions options;
  options.target = target;
  return options;
}

sim::BenchOptions with_codes() {
  sim::BenchOptions options;
  options.codes = some_codes();
  return options;
}

sim::PortLog::Sink into(std::string* log) {
  return [log](std::string_view line, std::string*) {
    *log += line;
    return true;
  };
}

// What the link told the user, in order.
struct Told {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

class NetReadoutTest : public ReadoutTest {
 protected:
  void TearDown() override {
    set_readout_wait_limit_ms(s, -1);
    ReadoutTest::TearDown();
  }

  sim::Bench served_bench_{with_codes()};
  std::string served_log_;
  sim::CycleLog served_link_{served_bench_.link(), into(&served_log_)};
  ServedCrate server_{settings_for(served_link_)};
  Told told_;
  net::RemoteLink remote_{at(server_.target()), told_.sink()};
};

TEST_F(NetReadoutTest, AReadoutRunsTheLocalReadoutsCyclesInOrderInOneCall) {
  use_crate_link(remote_);
  ASSERT_EQ(read_data(s), 1);
  const std::vector<uint16_t> read_remotely = record_read();

  sim::Bench local(with_codes());
  std::string local_log;
  sim::CycleLog logged(local.link(), into(&local_log));
  use_crate_link(logged);
  ASSERT_EQ(read_data(s), 1);
  EXPECT_EQ(served_log_, local_log);
  EXPECT_EQ(read_remotely, record_read());
  EXPECT_EQ(read_remotely, some_codes());
  EXPECT_EQ(remote_.source(), net::RemoteSource::kSimulated);
  EXPECT_TRUE(told_.lines.empty());
}

TEST_F(NetReadoutTest, EachFaultEndsTheReadoutAsBesideTheProgram) {
  auto fault = [](bool sim::BenchFaults::*which) {
    sim::BenchFaults faults;
    faults.*which = true;
    return faults;
  };
  const struct {
    sim::BenchFaults faults;
    int escape_at;
    const char* message;
  } cases[] = {
      {fault(&sim::BenchFaults::no_trigger), 0, "No trigger from station 11\n"},
      {fault(&sim::BenchFaults::no_lam), 0, "No LAM from station 17\n"},
      {fault(&sim::BenchFaults::no_ready), 0, "No answer from the crate\n"},
      {fault(&sim::BenchFaults::no_trigger), 3, "Readout abandoned\n"},
      {fault(&sim::BenchFaults::wrong_limits), 0, "\nWrong limits!"},
  };
  set_readout_wait_limit_ms(s, 300);
  use_crate_link(remote_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    screen_ = FakeScreen();
    screen_.escape_at = c.escape_at;
    fill_records_with_old_data();
    served_bench_.set_faults(c.faults);
    EXPECT_EQ(read_data(s), 0);
    EXPECT_EQ(screen_.console, c.message);
    EXPECT_TRUE(records_all_zero());
    served_bench_.set_faults({});
    screen_.escape_at = 0;
    EXPECT_EQ(read_data(s), 1);
    EXPECT_EQ(record_read(), some_codes());
  }
  // The crate's faults are answers of the crate, not failures of the link.
  EXPECT_EQ(told_.lines, std::vector<std::string>());
}

TEST(NetLink, EveryDriverCallMeansThroughTheNetworkWhatItMeansBesideTheProgram) {
  sim::SimLink beside;
  sim::CrateController module;
  beside.plug(0, 5, module);
  use_crate_link(beside);
  const std::string expected = every_call();

  sim::SimLink served;
  sim::CrateController served_module;
  served.plug(0, 5, served_module);
  ServedCrate server(settings_for(served));
  net::RemoteLink remote(at(server.target()), nullptr);
  use_crate_link(remote);
  EXPECT_EQ(every_call(), expected);
}

TEST_F(NetReadoutTest, AServerLostDuringAListIsACrateThatDidNotAnswerUntilItIsBack) {
  use_crate_link(remote_);
  ASSERT_EQ(read_data(s), 1);
  // The trigger never comes: the list waits at the server until the server goes.
  served_bench_.set_faults({.no_trigger = true});
  std::thread stop([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server_.stop();
  });
  fill_records_with_old_data();
  EXPECT_EQ(read_data(s), 0);
  stop.join();
  EXPECT_EQ(screen_.console, "No answer from the crate\n");
  EXPECT_TRUE(records_all_zero());
  ASSERT_EQ(told_.lines.size(), 1u);

  // Still gone: the next readout gives up as well, said once more.
  EXPECT_EQ(read_data(s), 0);
  // A server started again at the same port: the next readout takes control anew.
  sim::Bench again(with_codes());
  ServedCrate restarted(settings_for(again.link()), server_.port());
  ASSERT_EQ(restarted.port(), server_.port());
  EXPECT_EQ(read_data(s), 1);
  EXPECT_EQ(record_read(), some_codes());
}

TEST(NetControl, OneClientAtATimeAndASilentOneIsLetGo) {
  sim::Bench bench;
  crated::ServiceSettings settings = settings_for(bench.link());
  settings.let_go = std::chrono::milliseconds(300);
  ServedCrate server(settings);
  Told told_a;
  net::RemoteLink a(at(server.target()), told_a.sink());
  std::optional<net::RemoteLink> b(std::in_place, at(server.target()), nullptr);
  std::string why;
  ASSERT_TRUE(a.open(&why)) << why;
  EXPECT_FALSE(b->open(&why));
  EXPECT_NE(why.find("the crate is in use by another client since 20"), std::string::npos) << why;
  EXPECT_TRUE(a.naf(0, 17, 0, 0).answered);
  EXPECT_FALSE(b->open(&why));

  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(b->open(&why)) << why;
  // The one let go is told, at its next call, that another has the crate.
  EXPECT_FALSE(a.naf(0, 17, 0, 0).answered);
  ASSERT_EQ(told_a.lines.size(), 1u);
  EXPECT_NE(told_a.lines[0].find("in use by another client"), std::string::npos);
  // Given back, the crate goes to the next that asks at once.
  b.reset();
  ASSERT_TRUE(a.open(&why)) << why;
}

// A session's stream as a hostile client drives it: each request written and its reply read,
// or the stream's end.
class RawSession {
 public:
  RawSession(wire::Crate::Stub& stub, const std::string& token) {
    context_.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    if (!token.empty()) context_.AddMetadata("camview-token", token);
    stream_ = stub.Session(&context_);
  }
  // The reply, or nothing once the stream has ended, with status().
  std::optional<wire::Reply> ask(const wire::Request& request) {
    wire::Reply reply;
    if (stream_->Write(request) && stream_->Read(&reply)) return reply;
    status_ = stream_->Finish();
    return std::nullopt;
  }
  std::optional<uint64_t> open(uint64_t previous) {
    wire::Request request;
    request.mutable_open()->set_session(previous);
    const std::optional<wire::Reply> reply = ask(request);
    if (!reply) return std::nullopt;
    return reply->open().session();
  }
  const grpc::Status& status() const { return status_; }

 private:
  grpc::ClientContext context_;
  std::unique_ptr<grpc::ClientReaderWriter<wire::Request, wire::Reply>> stream_;
  grpc::Status status_;
};

class NetRefusalTest : public ::testing::Test {
 protected:
  NetRefusalTest() {
    settings_.token = "0123456789abcdef-token";
    settings_.let_go = std::chrono::milliseconds(300);
    server_ = std::make_unique<ServedCrate>(settings_);
    channel_ = grpc::CreateChannel(server_->target(), grpc::InsecureChannelCredentials());
    stub_ = wire::Crate::NewStub(channel_);
  }

  // What a session that took control (again) says to `request`: its reply, or the status its
  // stream ended with.
  grpc::Status refusal(const wire::Request& request) {
    RawSession session(*stub_, settings_.token);
    const std::optional<uint64_t> opened = session.open(session_);
    EXPECT_TRUE(opened) << session.status().error_message();
    if (!opened) return session.status();
    session_ = *opened;
    EXPECT_FALSE(session.ask(request));
    return session.status();
  }

  sim::Bench bench_;
  crated::ServiceSettings settings_ = settings_for(bench_.link());
  std::unique_ptr<ServedCrate> server_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<wire::Crate::Stub> stub_;
  uint64_t session_ = 0;
};

TEST_F(NetRefusalTest, EveryBadRequestIsRefusedWithItsReason) {
  for (const std::string token : {"", "0123456789abcdef-tokem", "0123456789abcdef-token-"}) {
    RawSession session(*stub_, token);
    EXPECT_FALSE(session.open(0));
    EXPECT_EQ(session.status().error_code(), grpc::StatusCode::UNAUTHENTICATED) << token;
    EXPECT_EQ(session.status().error_message(), "no token, or not the crate's token");
  }
  auto cycle = [&](int crate, int n, int a, int f, uint32_t data) {
    wire::Request request;
    wire::CycleRequest& cycle = *request.mutable_cycle();
    cycle.set_crate(crate);
    cycle.set_n(n);
    cycle.set_a(a);
    cycle.set_f(f);
    cycle.set_data(data);
    return request;
  };
  auto list = [&](auto fill) {
    wire::Request request;
    fill(request.mutable_list());
    return request;
  };
  wire::Request opened_again;
  opened_again.mutable_open();
  const struct {
    wire::Request request;
    const char* message;
  } cases[] = {
      {cycle(0, 17, 16, 0, 0), "A 16 is not 0 to 15"},
      {cycle(8, 17, 0, 0, 0), "crate 8 is not 0 to 7"},
      {cycle(0, 32, 0, 0, 0), "N 32 is not 0 to 31"},
      {cycle(0, 17, 0, -1, 0), "F -1 is not 0 to 31"},
      {cycle(0, 17, 0, 16, 0x10000), "the word 65536 is wider than 16 bits"},
      {opened_again, "a session is opened once, first"},
      {wire::Request(), "a request of no kind"},
      {list([](wire::ListRequest* r) { r->add_steps()->set_repeat(16384); }),
       "a list holds at most 16384 steps"},
      {list([](wire::ListRequest* r) {
         auto* step = r->add_steps();
         step->set_kind(wire::STEP_WAIT_Q);
         step->set_limit_ms(10 * 60 * 1000 + 1);
       }),
       "step 1: a wait's limit is 1 to 600000 ms, not 600001"},
      {list([](wire::ListRequest* r) {
         auto* step = r->add_steps();
         step->set_kind(wire::STEP_WAIT_Q);
         step->set_limit_ms(10 * 60 * 1000);
         step->set_repeat(1);
       }),
       "a list's waits take at most 601000 ms together"},
      {list([](wire::ListRequest* r) {
         r->add_steps();
         r->add_steps()->set_kind(static_cast<wire::StepKind>(9));
       }),
       "step 2: no kind of step 9"},
  };
  for (const auto& c : cases) {
    const grpc::Status status = refusal(c.request);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << c.message;
    EXPECT_EQ(status.error_message(), c.message);
  }
  // A session begins with Open.
  RawSession unopened(*stub_, settings_.token);
  EXPECT_FALSE(unopened.ask(cycle(0, 17, 0, 0, 0)));
  EXPECT_EQ(unopened.status().error_message(), "a session begins with Open");
  // A request beyond the server's bound on messages never reaches the crate.
  wire::Request huge;
  for (int i = 0; i < 400000; ++i) huge.mutable_list()->add_steps()->set_n(17);
  EXPECT_EQ(refusal(huge).error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
}

TEST_F(NetRefusalTest, AtMostFourStreamsAtOnceAndOneSilentForTheLetGoTimeMakesRoom) {
  std::vector<std::unique_ptr<RawSession>> held;
  uint64_t session = 0;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawSession>(*stub_, settings_.token));
    // The controller's own session may be taken up on each.
    const std::optional<uint64_t> opened = held.back()->open(session);
    ASSERT_TRUE(opened) << held.back()->status().error_message();
    session = *opened;
  }
  RawSession fifth(*stub_, settings_.token);
  EXPECT_FALSE(fifth.open(session));
  EXPECT_EQ(fifth.status().error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
  EXPECT_EQ(fifth.status().error_message(), "more than 4 streams at once");

  // Kept busy, the last three stay; the first, silent for the let-go time, gives way.
  wire::Request naf;
  naf.mutable_cycle()->set_n(17);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until) {
    for (size_t i = 1; i < held.size(); ++i) ASSERT_TRUE(held[i]->ask(naf));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RawSession sixth(*stub_, settings_.token);
  EXPECT_TRUE(sixth.open(session)) << sixth.status().error_message();
  EXPECT_FALSE(held[0]->ask(naf));
  EXPECT_EQ(held[0]->status().error_code(), grpc::StatusCode::CANCELLED);
  for (size_t i = 1; i < held.size(); ++i) EXPECT_TRUE(held[i]->ask(naf));
}

}  // namespace

namespace {

// A server's answer that cannot be the answer to the list asked for is no record.
TEST(ListWire, AnAnswerThatDoesNotFitTheListIsRefused) {
  const camac::CycleList list = {{camac::StepKind::kWord, 17, 3, 0},
                                 {camac::StepKind::kStopIf, 0, 0, 0, 0x0800},
                                 {camac::StepKind::kWaitQ, 17, 0, 8, 0, 100},
                                 {camac::StepKind::kWord, 17, 0, 0}};
  camac::ListResult done;
  done.ended_at = list.size();
  done.replies = {{3, 0x0115, 1}, {3, 0, 4}, {3, 0xBEEF, 1}};
  wire::ListReply good;
  net::put_result(list, done, &good);
  std::string why;
  const auto back = net::result_of(good, list, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->replies, done.replies);

  const std::function<void(wire::ListReply*)> spoil[] = {
      [](wire::ListReply* r) { r->mutable_replies()->pop_back(); },
      [](wire::ListReply* r) { r->mutable_replies()->resize(6); },
      [](wire::ListReply* r) { r->set_ended_at(9); },
      [](wire::ListReply* r) { r->set_ended_at(2); },
      [](wire::ListReply* r) { r->set_end(static_cast<wire::ListEnd>(17)); },
      [](wire::ListReply* r) { r->add_wait_cycles(2); },
      [](wire::ListReply* r) { r->clear_wait_cycles(); },
  };
  for (const auto& how : spoil) {
    wire::ListReply bad = good;
    how(&bad);
    why.clear();
    EXPECT_FALSE(net::result_of(bad, list, &why));
    EXPECT_EQ(why, "the server's answer does not fit the list asked for");
  }
}

}  // namespace
