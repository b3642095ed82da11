// The link writes its own records: server_link/ is outside mutable-link-record.
void ForgetCachedID(qvx::ServerLink& link, int c) {
    if (qvx::ChannelLinkRecord* r = link.Channel(c)) r->ChannelCachedID.clear();
}
