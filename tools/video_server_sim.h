// A video-server simulator: serves station channels on UDP on loopback the way a video server
// answers the station. Each datagram gets one answer datagram carrying the same 4-byte header;
// the answer to a poll carries its data (status bytes, time code, loaded ID, meters, ...), the
// answer to a command the acknowledgement 10 01. Transport commands change the codec's state;
// its time code advances in frames while it plays or records, and at the knob's speed, forwards
// or backwards within the loaded clip, in jog, shuttle and variable speed (21 cc / 22 cc). The server keeps a clip model: a
// recording makes the loaded ID a clip, clip information requests are answered with the clip's
// information block, attribute writes change the clip; disk space, the server clock, audio levels
// (by the codec's audio count) and the audio count are answered from the server's and the
// codec's settings. A clip cued with A8 04 and started with A0 05 plays to its end and stops
// there (status byte 10 bit 0 set while it plays), as the station's loop playback expects.
//
// A codec behaves as the station's record and play sequences expect of a server: a recording
// whose out point is set (44 15 after the record cue-up) ends there by itself, the channel
// stopped and the clip as long as what was recorded; a loaded clip (40 41, 28 31) stands at its
// start of material, its time code counts from there while it plays, and the play stops at its
// end of material; the eject (A4 02 with no ID) unloads the clip at once.
//
// Channels on the same host and port share one server socket and are told apart by the codec
// byte of the datagram, as on a real server with several codecs. For fault tests a codec can be
// told to go silent, to drop a share of the datagrams (deterministic, from a seed) or to answer
// late.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"
#include "tools/sim_file_upload.h"

namespace qvx {

class VideoServerSim;
struct SimOptions;

// One clip as the simulated server keeps it: the fields of its clip information block and its
// text attributes (as the station wrote them: Windows-1252 bytes, UTF-16LE on a Unicode channel).
struct SimClip {
    int format_byte = 3;                 // codec code (+16 for 16:9); 3 is MPEG2 4:2:2 at 4:3
    int64_t som_frames = 0;              // start of material, frames since midnight
    int64_t duration_frames = 0;
    // The rate code of the clip information (0 30 frames, 1 29.97 drop frame, 2 25 frames, 3 24
    // frames); -1 gives the server's own rate (2 on a 25-frame server, else 0).
    int rate_code = -1;
    bool som_drop_frame = false;         // the start was striped counting drop frame
    uint16_t status_word = 0;
    uint16_t record_date = 0;            // server date words, day x 2048 + month x 128 + year - 1900
    uint16_t kill_date = 0;
    std::string description = std::string(25, '\0');   // fixed fields as the server stores them
    std::string agency = std::string(15, '\0');
    std::string type = std::string(5, '\0');
    std::map<int, std::string> attributes;   // numbered text attributes
    int attribute_writes = 0;                // CF 44 and CF CC blocks received for the clip
    // The catalogue's view of the clip: its long ID (display text; servers of long-ID domains
    // name clips by it), its parent (the ClipID8 of the family, "" for a parent clip; the parent's
    // status_word counts its sub clips) and its protection (bit 0 of the ID status).
    std::string long_id;
    std::string family;
    bool protect = false;
};

// One server domain's clip catalogue: the clips by ClipID8, the longest ID its servers take, the
// server software version, and the IDs added and removed since the station last asked.
struct SimCatalogue {
    int max_id_length = 8;                  // answered to C0 C3
    std::string version = "SIM 3.00.0";     // server software version, 10 characters
    std::map<std::string, SimClip> clips;   // by ID (8 bytes, NUL-padded)
    // ClipID8s created or changed since the last added-ID list: a server lists a clip whose
    // recording ended, whose fields or attributes were written or that was renamed there too, so
    // that a station's catalogue reads it again.
    std::vector<std::string> added;
    std::vector<std::pair<std::string, std::string>> removed;   // ClipID8 and long ID
    int next_server_id = 1;                 // numbers the ClipID8s the server gives long IDs
    // Attribute numbers the domain's servers keep no value of: C9 C3 for them is answered D0 C3, as
    // by an older server version.
    std::set<int> missing_attributes;
    std::string FindLongId(const std::string& long_id) const;   // the ClipID8, or ""
    // Adds a clip as the station's recordings and sub clips do (noted as added).
    SimClip& AddClip(const std::string& id8, SimClip clip = {});
    // Removes a clip (noted as removed); a sub clip no longer counts for its parent.
    bool RemoveClip(const std::string& id8);
    // Notes a clip of the catalogue as changed (listed with the added IDs; once per list).
    void NoteChanged(const std::string& id8);
};

// The server date word of a calendar date (0 outside 1900..2027).
uint16_t SimServerDate(int year, int month, int day);

// The bulk clip file of a catalogue as a server of its domain sends it (server_bulk_sim.cpp):
// a record per clip with its ClipID8, its information block, its long name and its attribute
// area; `unicode` says whether the clips' text attributes were written as UTF-16LE (else single
// bytes, which the file carries as UTF-16LE all the same).
std::string SimCatalogueBulkFile(const SimCatalogue& catalogue, int fps, bool unicode);


// One codec of a simulated server: its transport state and its fault settings.
class SimCodec {
public:
    struct Received {
        std::string datagram;
        int64_t at_ms = 0;
        bool answered = false;   // false when silent or dropped
        uint64_t seq = 0;        // arrival number across the whole simulator, from 1
        platform::Ipv4Address host;   // the socket it came from
        int port = 0;
    };

    // Every datagram that arrived for this codec, answered or not.
    const std::vector<Received>& ReceivedDatagrams() const { return received_; }
    size_t ReceivedCount() const { return received_.size(); }
    size_t AnsweredCount() const;
    // The command blocks (datagram bytes 6..) of every datagram that arrived.
    std::vector<std::string> ReceivedBlocks() const;
    void ClearReceived() { received_.clear(); }

    // Faults.
    void GoSilent(bool silent = true) { silent_ = silent; }
    bool Silent() const { return silent_; }
    // The time code stands still (at the frame of the last transport change) while the codec
    // goes on playing or recording: a codec whose time-code reader failed.
    void FreezeTimecode(bool frozen = true) { frozen_ = frozen; }
    // A codec on storage that every domain's servers record to (a QC channel that checks the
    // recorders of all domains): a clip its own domain lacks is looked up in the others.
    void ShareEveryDomainsStorage(bool on = true) { every_domain_ = on; }
    // Drops this share (0..1) of the datagrams, chosen by a pseudo-random sequence from seed.
    void SetDropShare(double share, uint32_t seed);
    // Spoils this share (0..1) of the answers, chosen by a pseudo-random sequence from seed: half
    // of them cut short, half with the bytes after the header turned to garbage.
    void SetSpoilShare(double share, uint32_t seed);
    // Answers this many milliseconds late (0 = at once).
    void SetAnswerDelay(int ms) { delay_ms_ = ms; }
    // Leaves the next `count` datagrams whose command block begins with `prefix` unanswered (a
    // request the server lost, resends included); -1 leaves all of them unanswered.
    void IgnoreRequests(std::string prefix, int count) { ignored_[std::move(prefix)] = count; }

    // State. Jog, Shuttle and VarSpeed are the knob modes (21 cc / 22 cc blocks): the time code
    // moves at SearchSpeed() times play speed, backwards when it is below 0.
    enum class Transport { Stopped, Playing, Recording, FastForward, Rewind, Still, Jog, Shuttle, VarSpeed };
    Transport transport() const { return transport_; }
    // The speed of the knob mode in force (a multiple of play speed, below 0 in reverse; 0 still).
    double SearchSpeed() const { return search_speed_; }
    bool Cued() const { return cued_; }
    // Playing a clip to its end (A8 04 + ID cues a clip at its start, A0 05 plays it, A0 06 or
    // any other transport command ends that): status byte 10 bit 0 is set meanwhile, and at the
    // clip's last frame the codec stops there.
    bool ClipPlaying() const { return clip_play_; }
    bool OutSet() const { return out_set_; }
    // The out point last set (frames), -1 when none is set.
    int64_t OutPointFrames() const { return out_set_ ? out_frames_ : -1; }
    // The time code at which the running recording ends by itself (-1: it runs until stopped).
    // The out point counts on the recording's time code: from the preset start of a cue-up at a
    // time code (AC 02), from 00:00:00;00 otherwise, where the station sends the duration itself.
    int64_t RecordEndFrames() const { return transport_ == Transport::Recording ? record_end_frames_ : -1; }
    // The time code at which the running play stops (-1: it runs on).
    int64_t PlayEndFrames() const;
    const std::string& LoadedId() const { return loaded_id_; }   // 8 bytes NUL-padded, or ""
    void LoadId(const std::string& id8);
    // The current time code as frames since midnight.
    int64_t Frames(int64_t now_ms) const;
    void SetFrames(int64_t frames, int64_t now_ms);
    // The 11 status bytes of the status reply.
    std::string StatusBytes() const;
    // Audio: the number of audio channels (2, 4, 8 or 16) and the levels (0..65535) the level
    // replies carry; a two-channel codec reports its levels at half scale.
    void SetAudioCount(int count) { audio_count_ = count; }
    int AudioCount() const { return audio_count_; }
    void SetAudioLevel(int audio_channel, uint16_t level);
    // The level settings of the audio channels (0..65535, unity 32767 at start), of the input
    // (selector 52) and of the output (53): set by the level commands C4 / C8 / CF with that
    // selector and reported by the level request C1 51 02 (input) or 03 (output); the requests
    // 00 and 01 report the signal's levels (SetAudioLevel).
    uint16_t FaderLevel(bool input, int audio_channel) const;
    void SetFaderLevel(bool input, int audio_channel, uint16_t level);
    // Level commands taken (well-formed ones only).
    int LevelCommands() const { return level_commands_; }
    // A codec that takes its time: the status shows the cue-up complete only this many ms after
    // the cue-up, and the out point set this many ms after 44 15 (0 = at once).
    void SetSettleDelays(int cue_ms, int out_ms) { cue_delay_ms_ = cue_ms; out_delay_ms_ = out_ms; }
    // Answers the next `count` status requests (61 20) with the reply code and only the first
    // three status bytes, as a codec whose answer was cut short; -1 cuts every one.
    void CutStatusReplies(int count) { cut_status_replies_ = count; }
    // Answers the next `count` time-code requests (61 0C) with the reply code and only the frames
    // byte, as a codec whose answer was cut short; -1 cuts every one.
    void CutTimecodeReplies(int count) { cut_timecode_replies_ = count; }
    // Answers the next `count` ID status requests (C8 84) of a clip it holds with the reply code
    // and status byte A only, as a codec whose answer was cut short; -1 cuts every one.
    void CutIdStatusReplies(int count) { cut_id_status_replies_ = count; }
    // Answers the next `count` operation status requests (C4 B3) with the reply code and two zero
    // bytes, no status word, as a server whose answer was cut short; -1 cuts every one.
    void CutOperationStatusReplies(int count) { cut_operation_status_replies_ = count; }
    // Reverse play as 60 2E reports it (72 2E 00 9C while it runs, 72 2E 00 00 when not).
    void SetReversePlaying(bool on) { reverse_ = on; }
    // The record settings block (C0 C0 / C5 CF; written back with C8 C1 / CF CF): its first byte
    // 16 or more says 16:9 in the short form, byte 11 of the long form non-zero says 16:9.
    bool RecordsWide() const { return static_cast<uint8_t>(record_settings_[0]) >= 16; }
    void SetRecordsWide(bool wide);
    // Whether C0 C0 and C5 CF are answered with the settings block (else acknowledged only, as
    // by a server that keeps no record settings).
    void AnswerRecordSettings(bool on) { record_settings_answered_ = on; }
    const std::string& RecordSettingsLong() const { return record_settings_long_; }
    // Whether the station has put the codec into Unicode mode (C8 B1 ... 02).
    bool UnicodeMode() const { return unicode_; }
    int Domain() const { return domain_; }
    // A timed start: C4 CD sets the time of day (frames since midnight, -1 for none) at which the
    // next 20 01 or 20 02 takes effect; that command then waits until the server clock (the loop's
    // local time) reaches it, the next day's when the time has gone by. TimedStartFrames is the
    // time set and not yet taken by a start command; ArmedTransport what a waiting start will
    // start (Stopped when none waits).
    int64_t TimedStartFrames() const { return timed_start_frames_; }
    Transport ArmedTransport() const { return armed_ ? armed_transport_ : Transport::Stopped; }
    // The start times C4 CD has set, in order (frames since midnight).
    const std::vector<int64_t>& TimedStarts() const { return timed_starts_; }
    // The record-cue status byte answered to C1 A4 01 (D5 A4, fifth data byte): 1..5 once the
    // server has taken the record cue, 0 while it has not.
    void SetRecordCueStatus(int status) { record_cue_status_ = status; }

private:
    friend class VideoServerSim;
    friend std::string SimCatalogueBulkFile(const SimCatalogue& catalogue, int fps, bool unicode);
    // Answers one datagram (the state changes it asks for are made); "" for no answer.
    std::string Answer(const std::string& datagram, int64_t now_ms, VideoServerSim& server);
    // The catalogue commands: lists, ID status, long IDs, deletion, sub clips, renames.
    std::string CatalogueAnswer(int code, const std::string& block, int64_t now_ms, SimCatalogue& cat,
                                bool& handled);
    std::string ListEntry(bool first, SimCatalogue& cat) const;
    // The operations started by reference (server_operations_sim.cpp): the reference answer to a
    // creation, rename or deletion, and the answers to C4 B3 / C4 B4.
    std::string StartOperation(int code, const std::string& block, int64_t now_ms, SimCatalogue& cat,
                               SimOptions& options);
    std::string OperationAnswer(int code, const std::string& block, int64_t now_ms, SimCatalogue& cat);
    struct SimOperation {
        int code = 0;              // the command that started it
        std::string block;         // as it came
        int64_t done_ms = 0;       // when it finishes
        int outcome = 1;
        bool finished = false;     // its status has been reported done (or failed)
        std::string id8;           // the ClipID8 a creation gave
    };
    std::map<std::string, SimOperation> operations_;   // by reference
    SimOptions* options_ = nullptr;                      // the server's, while answering
    const SimOperation* running_operation_ = nullptr;    // the operation taking effect now
    uint32_t next_reference_ = 0x00010001;
    // A text of a CF block: UTF-16LE on a codec in Unicode mode, else Windows-1252.
    std::string WireText(std::string_view bytes) const;
    std::string TextForWire(const std::string& text) const;
    std::string LevelReply(const std::array<uint16_t, 16>& levels) const;
    // A level command: the selector, then the levels (two bytes each, high first).
    std::string TakeLevels(const std::string& block);
    // C4 CD, and 20 01 / 20 02 while a timed start is set; StartIfDue carries an armed start out.
    std::string TimedStart(int code, const std::string& block, int64_t now_ms, VideoServerSim& server);
    void StartIfDue(int64_t now_ms, VideoServerSim& server);
    // A clip's information block, 94 bytes.
    std::string ClipInfoBlock(const std::string& id8, const SimClip& clip) const;
    bool DropNext();
    // What the time has brought by now: a recording that reached its out point ends there, a
    // play that reached the clip's end stops there, a timed start that is due starts.
    void Settle(int64_t now_ms, VideoServerSim* server);
    // When Settle has something to do next (loop milliseconds), or -1.
    int64_t NextChangeMs() const;
    // The moment the time code reaches `frames` while it runs.
    int64_t MsAtFrames(int64_t frames) const;
    // Ends a recording or a play at `frames`, the channel stopped there.
    void StopAt(int64_t frames, VideoServerSim* server);
    bool Ignores(const std::string& datagram);
    std::map<std::string, int> ignored_;
    void SetTransport(Transport t, int64_t now_ms, VideoServerSim* server = nullptr);
    // The knob modes: 21 cc 00 (still), 21 cc N and 22 cc N N' (speed 10^(N/32 - 2) of play speed,
    // N' in 256ths of N). The channel moves from where it stands, within the loaded clip.
    std::string Search(const std::string& block, int64_t now_ms, VideoServerSim& server);
    bool Searching() const;
    // Where a knob mode has brought the time code, in frames with their fraction.
    double SearchPosition(int64_t now_ms) const;
    // The frames a knob mode stays within: the loaded clip's, else the day's.
    std::pair<int64_t, int64_t> SearchBounds() const;

    std::vector<Received> received_;
    bool frozen_ = false;
    bool silent_ = false;
    double drop_share_ = 0;
    uint32_t rng_ = 1;
    double spoil_share_ = 0;
    uint32_t spoil_rng_ = 1;
    std::string Spoiled(std::string answer);
    int delay_ms_ = 0;
    int cut_status_replies_ = 0;
    int cut_timecode_replies_ = 0;
    int cut_id_status_replies_ = 0;
    int cut_operation_status_replies_ = 0;
    Transport transport_ = Transport::Stopped;
    bool cued_ = false;
    bool out_set_ = false;
    std::string loaded_id_;
    int64_t frames_at_ = 0;       // time code when the transport last changed
    double frames_fraction_ = 0;  // and the part of a frame a knob mode had moved beyond it
    double search_speed_ = 0;     // the knob mode's signed speed
    int64_t search_low_ = 0, search_high_ = 0;   // the knob mode's bounds (SearchBounds)
    int64_t changed_ms_ = 0;
    int fps_ = 30;
    int audio_count_ = 4;
    std::array<uint16_t, 16> audio_levels_{};
    std::array<std::array<uint16_t, 16>, 2> fader_levels_ = [] {   // [0] input, [1] output
        std::array<std::array<uint16_t, 16>, 2> unity{};
        for (auto& side : unity) side.fill(32767);
        return unity;
    }();
    int level_commands_ = 0;
    int64_t record_start_frames_ = 0;
    bool unicode_ = false;
    int domain_ = 1;
    bool every_domain_ = false;
    // The catalogue a command is answered from: the codec's domain's, or for a codec on every
    // domain's storage the one holding the ID the command names (else the loaded one).
    SimCatalogue& CatalogueFor(SimOptions& opt, const std::string& block) const;
    // The list being paged: its entries (ClipID8 and long ID), the position, whether long IDs.
    std::vector<std::pair<std::string, std::string>> list_;
    size_t list_pos_ = 0;
    bool list_long_ = false;
    std::string pending_long_id_;   // the long ID a CF C2 cue-up gives the next recording
    std::string last_bulk_request_;   // the last clip-file request (CF A0) taken: its sender and bytes
    // A record cue-up announces a clip: what is written to it before the recording starts is
    // kept here and becomes the clip's when the recording makes it.
    bool record_cued_ = false;
    SimClip pending_clip_;
    // IDs record-cued and then left for another before anything was recorded into them (a
    // digitizing run creates every row's ID first): the server keeps them, with what was written
    // to them, until they are recorded.
    std::map<std::string, SimClip> created_;
    // The ID record-cued now is left for another: the server keeps it as created.
    void KeepCreated();
    SimClip* PendingOr(SimCatalogue& cat, const std::string& id8);
    // The ClipID8 that holds a long ID: a clip of the catalogue, or one created and not recorded.
    std::string LongIdOwner(const SimCatalogue& cat, const std::string& long_id) const;
    // The long ID a ClipID8 has, the other way round: a clip of the catalogue's, the one being
    // created (cued, not recorded yet) or one created and left; nothing for an ID the server does
    // not know, and "" for a clip without one.
    std::optional<std::string> LongIdOf(const SimCatalogue& cat, const std::string& id8) const;
    int cue_delay_ms_ = 0, out_delay_ms_ = 0;
    int64_t cued_at_ms_ = 0, out_set_at_ms_ = 0;
    bool reverse_ = false;
    bool clip_play_ = false;
    int64_t clip_end_frames_ = 0;
    int64_t out_frames_ = -1;          // the out point of the cued recording
    int64_t record_base_frames_ = 0;   // where the out point counts from (the preset start)
    int64_t record_end_frames_ = -1;   // where the running recording ends
    int64_t play_end_frames_ = -1;     // where the running play of the loaded clip stops
    // The end of a recording that starts now at `frames` (-1 without an out point).
    int64_t RecordEnd(int64_t frames) const;
    int64_t timed_start_frames_ = -1;
    int record_cue_status_ = 1;
    std::vector<int64_t> timed_starts_;
    bool armed_ = false;
    Transport armed_transport_ = Transport::Stopped;
    int64_t armed_at_ms_ = 0;
    bool record_settings_answered_ = false;
    std::string record_settings_ = std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8);
    std::string record_settings_long_ = std::string(43, '\0');
};

struct SimChannelConfig {
    int channel = 1;                   // the station channel, for Channel() lookups
    std::string host = "127.0.0.1";    // a loopback address (127.0.0.0/8) the server binds
    int port = 0;                      // 0: a free port (see Port())
    int codec = 1;                     // the channel's 1-based codec number on the server
    int domain = 1;                    // the clip catalogue the channel's server works on
};

// The simulator's settings. Its own catalogue fields are domain 1's; `domains` holds the others.
struct SimOptions : SimCatalogue {
    bool pal = false;                       // 25 frames per second, else 30
    uint32_t disk_free_megabits = 4096;     // answered to C1 C7 02
    uint32_t disk_capacity_megabits = 16384;
    // The record time left, answered to C1 C7 05: in the long form DA C7 (hours up to 9999),
    // else as 84 1C (hours up to 99).
    int record_hours_left = 10;
    bool remaining_time_long = true;
    // The storage counts answered to C1 C7 00 (the station reads the low three bytes of each).
    uint32_t storage_count_first = 0;
    uint32_t storage_count_second = 0;
    std::map<int, SimCatalogue> domains;    // domains 2 and up
    // Operations that take their time, as servers with long IDs run them: a clip creation
    // (CF C2), a rename (CF CA) and a deletion (C8 4F) are answered with the operation's 4-byte
    // reference (D4 C2, D4 CA, D4 4F); a status request C4 B3 + reference is answered D4 B3 with
    // status 0 until operation_ms have passed, then with the outcome, and the operation takes
    // effect; C4 B4 + reference brings the new clip's ClipID8 (D8 B4). Off, the server answers a
    // creation with the new ClipID8 at once and a deletion with 10 01; a rename still answers
    // with its reference, the operation finished at once.
    bool operation_references = false;
    int operation_ms = 200;
    // The status a finished operation reports: 1 done, 2..10 the server's errors, 11 the new name
    // exists (also reported of its own for a rename to a name the catalogue holds), 0 never done.
    int operation_outcome = 1;
    // A status for the next operation only (then operation_outcome again); -1 for none.
    int next_operation_outcome = -1;
    // The data bytes of the next D8 B4 (the new clip's ID) in place of its ClipID8, once: a
    // damaged answer, shorter or longer than the eight bytes.
    std::optional<std::string> next_new_id_data;

    SimCatalogue& Catalogue(int domain) { return domain <= 1 ? *this : domains[domain]; }
};

class VideoServerSim {
public:
    explicit VideoServerSim(platform::EventLoop& loop, SimOptions options = {});
    ~VideoServerSim();
    VideoServerSim(const VideoServerSim&) = delete;
    VideoServerSim& operator=(const VideoServerSim&) = delete;

    // Serves a channel. Channels with the same host and port share one socket; port 0 always
    // opens a new socket on a free port. Only loopback addresses are served.
    platform::SocketStatus AddChannel(const SimChannelConfig& config);
    // The codec serving a station channel, or nullptr.
    SimCodec* Channel(int channel);
    int Port(int channel) const;
    const SimOptions& options() const { return options_; }
    SimOptions& options() { return options_; }
    size_t ServerCount() const { return servers_.size(); }
    platform::EventLoop& loop() const { return loop_; }
    int64_t DatagramsAnswered() const { return answered_; }

private:
    struct Server {
        std::string host;
        int port = 0;
        std::unique_ptr<platform::UdpSocket> socket;
        std::map<int, std::unique_ptr<SimCodec>> codecs;   // by codec byte
    };
    struct Pending {
        std::unique_ptr<platform::Timer> timer;
        bool done = false;
    };
    void OnDatagram(Server& server, const platform::Datagram& d);
    SimCodec& CodecOf(Server& server, int codec_byte);
    // Wakes the codec when its recording or play ends, or its timed start is due, so that its
    // state changes on time whether or not the station asks.
    void ScheduleSettle(SimCodec& codec);
    // The bulk download command (CF A0 with the station's address and port): the catalogue of the
    // codec's domain goes to that address (loopback only) over TCP, from the server's address.
    void SendBulk(const Server& server, const SimCodec& codec, const std::string& block);
    std::vector<std::unique_ptr<SimFileUpload>> uploads_;

    platform::EventLoop& loop_;
    SimOptions options_;
    std::vector<std::unique_ptr<Server>> servers_;
    std::map<int, std::pair<Server*, int>> channels_;   // station channel -> server, codec byte
    std::list<Pending> pending_;
    std::map<SimCodec*, std::unique_ptr<platform::Timer>> settle_timers_;
    int64_t answered_ = 0;
    uint64_t arrivals_ = 0;
};

}  // namespace qvx
