/*
 * Loads a domain's catalogue through a state machine driven by socket events and two timers per
 * domain. OnServerInformation sends the command and starts Waiting, OnConnectionRequest moves on
 * to Receiving, OnData fills the file, and OnClosed starts the two reading passes that OnSlice
 * works through until Finish. A load that fails ends in GiveUp, which hands the domain to the full
 * clip list. The phase in the domain's slot is the state the handlers share: they test it before
 * acting, so an event that comes too late is dropped or refused.
 */
#include "vozavivav/bulk_download.h"

#include <cerrno>
#include <cstdio>

#include "platform/file_replace.h"

namespace qvx {

namespace {
// Applied both to the channel's address and to the connecting peer's, so a server reached as
// "localhost" still matches when its connection arrives from 127.0.0.1.
std::string NormalAddress(const std::string& a) { return a == "localhost" ? "127.0.0.1" : a; }
}  // namespace

// Slots 1 to kVozavIvavDomains get their timers here, once for the object's life; the listeners
// come later, in Start. Slot 0 stays empty because domains are numbered from 1. The callbacks
// capture this and the domain number rather than a slot pointer.
VozavIvavBulkDownload::VozavIvavBulkDownload(platform::EventLoop& loop, VozavIvavStore& store,
                                             BulkDownloadConfig config, BulkDownloadSite& site)
    : loop_(loop), store_(store), config_(std::move(config)), site_(site) {
    for (int d = 1; d <= kVozavIvavDomains; ++d) {
        Domain& x = domains_[static_cast<size_t>(d)];
        x.slice = std::make_unique<platform::Timer>(loop_, 1, false);
        x.slice->OnTimer = [this, d] { OnSlice(d); };
        x.wait = std::make_unique<platform::Timer>(loop_, config_.wait_ms, false);
        x.wait->OnTimer = [this, d] { OnWaitOver(d); };
    }
}

VozavIvavBulkDownload::~VozavIvavBulkDownload() { Stop(); }

// Null for a number outside 1 to kVozavIvavDomains, 0 included. The public entry points test for
// it; the private handlers do not, since their number comes from the constructor's loop or from a
// connection that was already checked.
VozavIvavBulkDownload::Domain* VozavIvavBulkDownload::At(int d) {
    return d >= 1 && d <= kVozavIvavDomains ? &domains_[static_cast<size_t>(d)] : nullptr;
}
const VozavIvavBulkDownload::Domain* VozavIvavBulkDownload::At(int d) const {
    return d >= 1 && d <= kVozavIvavDomains ? &domains_[static_cast<size_t>(d)] : nullptr;
}

void VozavIvavBulkDownload::Log(const std::string& line) const {
    site_.WriteLog(line);
}

void VozavIvavBulkDownload::Start() {
    // With station listeners this class opens none of its own; ListenPort and OnServerInformation
    // then take address and port from the site.
    if (site_.UsesStationListeners()) return;
    for (int d = 1; d <= kVozavIvavDomains; ++d) {
        Domain& x = domains_[static_cast<size_t>(d)];
        x.listener = std::make_unique<platform::TcpServer>(loop_);
        x.listener->OnConnectionRequest = [this, d](platform::ConnectionRequest& r) {
            OnConnectionRequest(d, r);
        };
        // With base port 3060, domain 2 listens on 3062. Base 0 asks for port 0, which lets the
        // system choose a free port; ListenPort reads the real one back from the listener.
        const int port = config_.base_port ? config_.base_port + d : 0;
        const platform::SocketStatus st = x.listener->Listen(config_.listen_address, port);
        // A failed listener does not stop the others. Its domain later gets port 0 from
        // ListenPort, so OnServerInformation returns false and the domain pages its list.
        if (!st) {
            Log("Bulk VozavIvav listener of domain " + std::to_string(d) + " on " +
                config_.listen_address + ":" + std::to_string(port) + " failed: " + st.Description());
        }
    }
}

// Ends whatever is running without a log line and without asking for the full list, unlike GiveUp.
// The null tests are needed because slot 0 has no timers and listeners exist only after Start.
void VozavIvavBulkDownload::Stop() {
    for (Domain& x : domains_) {
        if (x.slice) x.slice->SetEnabled(false);
        if (x.wait) x.wait->SetEnabled(false);
        if (x.connection) x.connection->Close();
        if (x.listener) x.listener->Close();
        if (x.out.is_open()) x.out.close();
        x.in.reset();
        x.reader.reset();
        x.phase = Phase::Idle;
    }
}

bool VozavIvavBulkDownload::Supported(int d) const {
    const Domain* x = At(d);
    return x && x->supported;
}

int VozavIvavBulkDownload::ListenPort(int d) const {
    const Domain* x = At(d);
    if (x && site_.UsesStationListeners()) return site_.StationListener(d).second;
    return x && x->listener && x->listener->State() == platform::TcpState::Listening
               ? x->listener->LocalPort()
               : 0;
}

namespace {

// Why the clip file could not be written, for the log line of the refusal.
std::string CannotWrite(const std::string& path, int err) {
    // A stream can fail without setting errno, so 0 gives the plain text. Callers clear errno
    // before the file operation, otherwise an older error would be reported as the reason.
    return err != 0 ? platform::CannotWriteText(path, err) : "cannot write " + path;
}

}  // namespace

// The name is the same for every load of a domain, so a new file replaces the previous one.
std::string VozavIvavBulkDownload::FilePath(int d) const {
    return config_.program_folder + "/Domain_" + std::to_string(d) + "_VozavIvav.bin";
}

bool VozavIvavBulkDownload::Waiting(int d) const {
    const Domain* x = At(d);
    return x && (x->phase == Phase::Waiting || x->phase == Phase::Receiving);
}

bool VozavIvavBulkDownload::Reading(int d) const {
    const Domain* x = At(d);
    return x && (x->phase == Phase::Names || x->phase == Phase::Records);
}

bool VozavIvavBulkDownload::OnServerInformation(int d, int channel, std::string_view version) {
    Domain* x = At(d);
    ServerDomain* sd = store_.DomainRecord(d);
    // Leaves the supported flags as they were: the version is examined only for a domain that has
    // a record with BulkDownload set.
    if (!x || !sd || !sd->BulkDownload) return false;
    x->supported = CheckBulkDownloadSupport(version);
    sd->BulkDownloadSupported = x->supported;
    if (!x->supported) return false;
    // A listener that is not up, or whose address is not four dotted parts, cannot be named to
    // the server: the domain pages its full list rather than waiting for a file that never comes.
    const int port = ListenPort(d);
    std::string address;
    if (port) address = site_.UsesStationListeners() ? site_.StationListener(d).first : x->listener->LocalAddress();
    const std::string cmd = port ? BuildBulkDownloadCommand(address, port) : std::string();
    if (cmd.empty()) {
        Log("Bulk VozavIvav of domain " + std::to_string(d) + " not asked: no listener address");
        return false;
    }
    site_.SendListBlock(channel, cmd, 0);
    sd->ListInProgress = true;
    x->phase = Phase::Waiting;
    x->channel = channel;
    // Remembers who was asked; OnConnectionRequest compares the caller with this address.
    x->peer = NormalAddress(site_.ChannelAddress(channel));
    // From here the wait timer covers the time until the server connects; later it is restarted
    // for each piece of data.
    x->wait->Restart();
    return true;
}

void VozavIvavBulkDownload::OnConnectionRequest(int d, platform::ConnectionRequest& request) {
    Domain* x = At(d);
    if (!x) {
        request.Refuse();
        return;
    }
    const std::string from = request.PeerAddress();
    // This also refuses a second connection during a transfer, because accepting the first one
    // moved the phase to Receiving.
    if (x->phase != Phase::Waiting) {
        Log("Bulk VozavIvav connection from " + from + " on domain " + std::to_string(d) +
            " refused: no file asked");
        request.Refuse();
        return;
    }
    if (NormalAddress(from) != x->peer) {
        Log("Bulk VozavIvav connection from " + from + " on domain " + std::to_string(d) +
            " refused: the file was asked of " + x->peer);
        request.Refuse();
        return;
    }
    // The handlers are attached before Accept, so they are in place by the time the connection can
    // deliver anything.
    x->connection = std::make_unique<platform::TcpSocket>(loop_);
    x->connection->OnDataArrival = [this, d](const std::string& bytes) { OnData(d, bytes); };
    x->connection->OnClose = [this, d] { OnClosed(d); };
    x->connection->OnError = [this, d](const platform::SocketStatus& st) { OnBrokenOff(d, st); };
    // The phase stays Waiting and the wait timer keeps running, so the server may connect again
    // until OnWaitOver gives up.
    if (!request.Accept(*x->connection)) {
        Log("Bulk VozavIvav connection from " + from + " could not be taken");
        return;
    }
    const std::string path = FilePath(d);
    std::remove(path.c_str());
    // Cleared after remove, which sets errno when there was no old file; that error must not be
    // blamed on the open below.
    errno = 0;
    x->out.open(path, std::ios::binary | std::ios::trunc);
    x->received = 0;
    x->broke_off.clear();
    x->phase = Phase::Receiving;
    x->wait->Restart();
    // Tested only after the phase and timer are set, because GiveUp puts the phase to Idle and
    // stops the timer; setting them afterwards would revive a load already given up.
    if (!x->out) GiveUp(d, CannotWrite(path, errno));
}

void VozavIvavBulkDownload::OnData(int d, const std::string& bytes) {
    Domain* x = At(d);
    if (x->phase != Phase::Receiving) return;
    // Counted before writing, so the piece that crosses the limit never reaches the disk. A file
    // of exactly max_file_bytes passes; one byte more is refused.
    x->received += bytes.size();
    if (x->received > config_.max_file_bytes) {
        GiveUp(d, "file larger than " + std::to_string(config_.max_file_bytes) + " bytes");
        return;
    }
    errno = 0;
    if (!x->out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        // A file not written whole is never read as the domain's clips.
        GiveUp(d, CannotWrite(FilePath(d), errno));
        return;
    }
    // Restarting on each piece limits the silence between pieces, not the whole transfer: a large
    // file may take far longer than wait_ms.
    x->wait->Restart();
    site_.KeepSplash();
}

void VozavIvavBulkDownload::OnClosed(int d) {
    Domain* x = At(d);
    if (x->phase != Phase::Receiving) return;
    errno = 0;
    // Closing flushes what the stream still buffers, so a full disk may show only here; hence the
    // test of fail() before the file is read.
    x->out.close();
    if (x->out.fail()) {
        GiveUp(d, CannotWrite(FilePath(d), errno));
        return;
    }
    if (x->connection) x->connection->Close();   // safe from its own event
    x->wait->SetEnabled(false);
    x->in = std::make_unique<std::ifstream>(FilePath(d), std::ios::binary);
    x->reader = std::make_unique<BulkFileReader>(*x->in);
    x->names.clear();
    x->counted = x->shown = 0;
    x->phase = Phase::Names;
    // Reading happens only in OnSlice, driven by this timer, which stays enabled across both
    // passes until Finish, GiveUp or Stop.
    x->slice->SetEnabled(true);
}

void VozavIvavBulkDownload::OnBrokenOff(int d, const platform::SocketStatus& status) {
    Domain* x = At(d);
    if (x->phase != Phase::Receiving) return;
    // A server may reset the connection once its whole file has left: what came is read as after a
    // close, and the end chunk decides whether it is the whole file.
    x->broke_off = "the connection broke off (" + status.Description() + ")";
    OnClosed(d);
}

// Handles up to records_per_slice chunks per tick, then returns to the event loop; the reader and
// phase in the slot carry the position to the next tick. The change from the first pass to the
// second uses up one turn of the loop too.
void VozavIvavBulkDownload::OnSlice(int d) {
    Domain* x = At(d);
    const ServerDomain* sd = store_.DomainRecord(d);
    const bool long_ids = sd && sd->LongIDs;
    const bool extended = sd && sd->ExtendedIDs;
    BulkRecordChunk chunk;
    for (int n = 0; n < config_.records_per_slice; ++n) {
        if (x->phase != Phase::Names && x->phase != Phase::Records) return;
        const BulkFileReader::Step step = x->reader->Next(chunk);
        if (step == BulkFileReader::Step::Malformed) {
            GiveUp(d, x->reader->Error());
            return;
        }
        if (step == BulkFileReader::Step::End) {
            if (x->phase == Phase::Names && !x->reader->EndChunkSeen()) {
                // A file cut short (its connection broken off, or closed early) may end anywhere,
                // between two records as well: it is not the domain's catalogue, and the clips it
                // does not carry would never be listed by the paging that follows.
                GiveUp(d, (x->broke_off.empty() ? std::string("the file ended without its end chunk") : x->broke_off) +
                              " after " + std::to_string(x->received) + " bytes");
                return;
            }
            if (x->phase == Phase::Names) {
                // Second pass from the start of the file.
                x->in = std::make_unique<std::ifstream>(FilePath(d), std::ios::binary);
                // A fresh reader is needed with the fresh stream, since it must skip the header
                // chunk again. The names pass has to be complete first: a clip's family may stand
                // later in the file than the clip itself.
                x->reader = std::make_unique<BulkFileReader>(*x->in);
                x->phase = Phase::Records;
                continue;
            }
            Finish(d);
            return;
        }
        if (x->phase == Phase::Names) {
            AddBulkName(x->names, chunk);
            continue;
        }
        VozavIvavId r = ParseBulkRecord(chunk, x->names, long_ids, store_.standard());
        // Without extended IDs the agency is offered from every record, even one that is not
        // stored; with them, only from records that pass the test below. The type is offered from
        // every record in both cases.
        if (!extended) store_.AddDomainAgency(d, r.Agency);
        store_.AddDomainType(d, r.ClipType);
        if (IsBulkRecordNamed(r, long_ids) && r.Usable) {
            store_.AddDomainAgency(d, r.Agency);
            store_.AddDomainType(d, r.ClipType);
            store_.AddOrUpdateVozavIvavId(d, r);
        }
        // Counts records read in the second pass, stored or not, so the progress follows the file
        // and not the table.
        if (++x->counted == 1001) {
            x->counted = 0;
            x->shown += 1000;
            site_.SplashCount(d, x->shown);
            site_.SplashStep(d, 1000);
            site_.KeepSplash();
        }
    }
}

void VozavIvavBulkDownload::Finish(int d) {
    Domain* x = At(d);
    x->slice->SetEnabled(false);
    // The reader holds a reference to the stream, so it goes first.
    x->reader.reset();
    x->in.reset();
    x->names.clear();
    x->phase = Phase::Idle;
    // Done before the row count is logged and before paging and the grid turn to the table.
    store_.FlushPendingRows(d);
    site_.SplashFull(d);
    if (ServerDomain* sd = store_.DomainRecord(d)) {
        sd->ListInProgress = false;
        sd->ListLoaded = true;
        if (sd->VozavIvavLogging) {
            const VozavIvavTable* t = store_.Table(d);
            Log("Bulk VozavIvav loaded on domain " + std::to_string(d) + " = " +
                std::to_string(t ? t->RowCount : 0));
        }
    }
    site_.ResumePaging(d);
    site_.RefreshGrid(d);
}

// Callable from any phase after Idle, so it releases the resources of the transfer and of the
// reading alike.
void VozavIvavBulkDownload::GiveUp(int d, const std::string& why) {
    Domain* x = At(d);
    // Logging must stay ahead of the resets: for a malformed file, why refers to the error text
    // inside the reader, which is destroyed below.
    Log("Bulk VozavIvav file of domain " + std::to_string(d) + " refused: " + why +
        "; loading the clip list instead");
    x->slice->SetEnabled(false);
    x->wait->SetEnabled(false);
    if (x->out.is_open()) x->out.close();
    if (x->connection) x->connection->Close();
    x->reader.reset();
    x->in.reset();
    x->names.clear();
    // Set before the site is called, so the domain is already free for a new load and late events
    // of the old one are ignored.
    x->phase = Phase::Idle;
    site_.FullListInstead(d, x->channel);
}

void VozavIvavBulkDownload::OnWaitOver(int d) {
    Domain* x = At(d);
    // The timer covers connecting and receiving only; OnClosed stops it, so a long reading pass is
    // not cut off.
    x->wait->SetEnabled(false);
    if (x->phase == Phase::Waiting || x->phase == Phase::Receiving) {
        GiveUp(d, "no file from the server within " + std::to_string(config_.wait_ms / 1000) + " s");
    }
}

}  // namespace qvx
