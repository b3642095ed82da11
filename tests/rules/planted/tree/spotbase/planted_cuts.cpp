// Planted breaches of id-text-cut (8), and look-alikes the rule lets pass.
#include <string>

void PlantedCuts(std::string& id, std::string& protect_append, Conversation* c, const Box& txtDESC,
                 const std::string& description, const Record* r, std::string& source_label,
                 const std::string& password) {
    id.resize(8);                                                        // breach: resize
    protect_append.resize(5, ' ');                                       // breach: a suffix
    Use(c->AddIDNewID32.substr(0, 32));                                  // breach: a chain with ->
    Use(std::string_view(description).substr(0, 25));                    // breach: a text made in place
    Use(txtDESC.Text().substr(0,
                              25));                                      // breach: a box's text, across lines
    Use(Records(r)->ChannelLoadedID.substr(0, 8));                       // breach: after a call
    source_label.resize(8, ' ');                                         // breach: a settings label
    Use(password.substr(0, 12));                                         // breach: a password
}

// Passes: a part to the end, a part compared, a reply's field, a list of IDs, an index, the helper,
// a comment's id.resize(8) and a text's.
void Passes(std::string& id, const std::string& description, std::string_view payload, std::vector<std::string>& ids_) {
    Use(id.substr(2));
    if (description.substr(0, 8) == kMarker) Use(id);
    Use(payload.substr(2, 8));
    ids_.resize(3);
    slots_[Index(k.id)].resize(4);
    Use(CutToChars(id, 32));
    Say("id.resize(8)");
}
