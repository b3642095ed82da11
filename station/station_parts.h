// The members of the station that a subsystem may drive, handed to it once when it joins the
// station (StationSubsystem::Wire, before Attach). The composition root (Station::AddSubsystem)
// wires them; a subsystem keeps only those it drives and passes them on to its own windows, so no
// window asks the station for one of its members later.
#pragma once

namespace platform {
class SerialPort;
}  // namespace platform

namespace qvx {

class ServerLink;
class ReplyDecoders;
class IdConversations;
class ClipStoreLink;
class StationSockets;
class ProtocolTrace;
class StationRouterLists;
struct Settings;

struct StationParts {
    ServerLink& link;                    // the server channels: commands, tables, the poll's windows
    ReplyDecoders& decoders;             // the channels' readings, clip information and change notices
    IdConversations& conversations;      // the ID conversations with the servers
    ClipStoreLink& clip_store;           // the VozavIvav clip store
    StationSockets& sockets;             // the sockets bound on the network cards
    ProtocolTrace& trace;                // the channels' protocol trace files
    Settings& settings;                  // the station's settings, for those that change and save them
    platform::SerialPort& comSearch;     // the external controller's port
    StationRouterLists& router_lists;    // the router label lists and their icons
};

}  // namespace qvx
