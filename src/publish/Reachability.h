#pragma once
// Whether a destination's server can be reached at all: its name resolved and a TCP
// connection opened, within a few seconds. The front ends ask it before they ask for
// a password, so that a closed port or a misspelt name is reported at once instead of
// after the user has typed a secret for nothing.

#include "publish/Destination.h"
#include "publish/Transport.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kestrune::publish {

struct ServerAddress
{
    std::string host; // a name or an address, without brackets
    int port = 0;
};

// Where a run's first connection goes: the server, or for S3 the endpoint.
ServerAddress ServerAddressOf(const Destination& destination);

struct Resolution
{
    enum class Kind
    {
        Found,    // addresses holds numeric addresses
        Unknown,  // no name server knows the name
        NoAnswer, // no answer within the time
        Failed,   // detail says why
    };
    Kind kind = Kind::Found;
    std::vector<std::string> addresses;
    std::string detail;
};

// Looks a host name up; the system's resolver unless a test gives another.
using Resolver = std::function<Resolution(const std::string& host, std::chrono::milliseconds timeout)>;
Resolution SystemResolve(const std::string& host, std::chrono::milliseconds timeout);

// Ok; Unreachable with the cause in the words the transports use for it (refused
// connection, unknown name, another failure to connect); or Transient when nothing
// answered within the time (a test of the connection reports that, a publish goes on
// and lets the transport's own time-outs and retries decide). Ok without trying
// when a proxy is configured for the destination's scheme: the connection library
// then goes through it, and only it knows the way.
RemoteStatus CheckReachable(const Destination& destination, std::chrono::milliseconds timeout = std::chrono::seconds(3),
                            const Resolver& resolve = SystemResolve);

} // namespace kestrune::publish
