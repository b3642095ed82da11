// ServerDomain: one server domain's working record (domains 1..8; entry 0 unused). The link and
// the clip store drive it: which channel pages the domain's clip lists, how far the election of
// that channel has come, and the domain's ID and text forms. The clip store's queues and the
// agency and type lists join this record with the clip store.
#pragma once

#include <string>

namespace qvx {

struct ServerDomain {
    std::string Name;
    int MaxRecords = 0;
    int ListMode = 0;            // last list asked for: 1..3 or 21..23
    int ListReplyTag = 0;        // tag of the last list reply: the next-ID request's tag
    int ListChannel = 0;         // channel 1..96 paging the domain's lists, 0 none
    int ListElectionCount = 0;   // 0 idle, 1..99 waiting, 100 abandoned, 200 answered or kept
    bool ListInProgress = false; // a full list load or bulk download runs
    bool ExtendedIDs = false;
    bool LongIDs = false;
    bool Unicode = false;
    bool BulkDownload = false;           // DTA_VozavIvav: the bulk clip file may be used
    bool BulkDownloadSupported = false;  // the server's version can send the bulk clip file
    int MaxIDLength = 8;
    int MaxDescriptionLength = 25;
    int MaxAgencyLength = 15;
    bool ReloadOnComError = true;
    bool ListLoaded = false;     // a full list or bulk clip file has loaded the clip store
    bool ListKept = false;       // the list channel was lost and the clip store kept
    bool VozavIvavLogging = false;
};

}  // namespace qvx
