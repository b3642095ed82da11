// Planted breaches of mutable-link-record (8), and reads the rule lets pass.
void PlantedWrites(qvx::ServerLink& link, qvx::ReplyDecoders& decoders, int c) {
    if (qvx::ChannelLinkRecord* r = link.Channel(c)) r->ChannelCachedID.clear();   // breach
    // The type is left to auto, so the breach has to be told from the call and the missing const;
    // the same line with const auto* in PlantedReads passes.
    auto* record = link.Channel(c);                                               // breach
    link.Channel(c)->ChannelMarkIn = Now();                                       // breach
    qvx::ChannelState& state = *link.ChannelStates(c);                            // breach
    Use(record, state);
    // The write sits inside a call's argument, so it does not start a statement and declares no
    // pointer.
    Wide(decoders.Readings(c)->RecordWide = true);                                // breach
    Use(qvx::LinkRecords::Domain(link, 1), state);                                // breach
}

void PlantedConversationWrites(qvx::IdConversations& ids, int c) {
    qvx::ChannelConversation* conv = qvx::IdConversationRecords::Channel(ids, c);   // breach
    Use(conv);
    if (qvx::ChannelConversation* r = Writable(ids, c)) Use(r);                      // breach
    // This differs from the breach above in its const and in asking ids directly, and it only
    // reads.
    if (const qvx::ChannelConversation* r = ids.Channel(c)) Show(r->AddIDKillDate);
}

void PlantedReads(const qvx::ServerLink& link, int c) {
    if (const qvx::ChannelLinkRecord* r = link.Channel(c)) Show(r->ChannelCachedID);
    const auto* record = link.Channel(c);
    const qvx::ChannelState& state = *link.ChannelStates(c);
    // A comparison with == stands where PlantedWrites assigns with a single =, so the two must be
    // told apart.
    if (link.Channel(c)->ChannelMarkIn == Now()) Show(state, record);
    // A comment's ChannelLinkRecord* r passes.
}
