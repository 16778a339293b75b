/*
 * Turns the choice of a crate into an open link. The token and CA files are read and checked
 * before the link is made, so a refused file is reported without waiting for a server. Each
 * failure goes through one lambda that prints the message, sets *status and gives null, while
 * *source is written only once the link is open.
 */
#include "net_crate/crate_client.h"

#include <cstdio>

#include "files/input_file.h"
#include "net_crate/token.h"
#include "state/exit_status.h"

namespace net {
namespace {

constexpr size_t kLongestPem = 64 * 1024;

}  // namespace

std::unique_ptr<RemoteLink> connect_crate(const std::string& name, const CrateChoice& choice,
                                          RecordSource* source, int* status) {
  const auto refuse = [&](int with, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
    *status = with;
    return nullptr;
  };
  RemoteOptions options;
  options.target = choice.target;
  std::string why;
  if (!choice.token_file.empty()) {
    const std::optional<std::string> token = read_token_file(choice.token_file, &why);
    if (!token) return refuse(kExitBadArguments, why);
    options.token = *token;
  }
  if (!choice.ca_file.empty()) {
    const files::BoundedInput ca = files::read_bounded(choice.ca_file, kLongestPem);
    if (ca.error != 0) return refuse(kExitBadArguments, choice.ca_file + ": " + files::cannot_read(ca.error));
    // The size and the PEM header line are all that is tested here; the certificate is not parsed
    // until the link uses it.
    if (ca.too_long || ca.bytes.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
      return refuse(kExitBadArguments, choice.ca_file + ": not a PEM certificate of at most " +
                                           std::to_string(kLongestPem) + " bytes");
    }
    options.ca_pem = ca.bytes;
  }
  const std::string prefix = name + ": the crate at " + choice.target + ": ";
  // The prefix is captured by value because the link keeps this callback and may call it long
  // after this function has returned.
  auto link = std::make_unique<RemoteLink>(options, [prefix](const std::string& failure) {
    std::fprintf(stderr, "\n%s%s\n", prefix.c_str(), failure.c_str());
  });
  if (!link->open(&why)) return refuse(kExitReadoutGaveUp, "the crate at " + choice.target + ": " + why);
  *source =
      link->source() == RemoteSource::kCard ? RecordSource::kRealCard : RecordSource::kSimulatedBench;
  return link;
}

}  // namespace net
