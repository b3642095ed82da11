// Planted breaches of bare-bool-run (3), and runs the rule lets pass.
void PlantedCalls(Link& link, int c) {
    link.CheckChannelCommand(c, false, true, true, false, false);   // breach
    Tally(3, true, true, false);                                     // breach (exempted in exemptions.txt)
    Mark(c, MakeFlags(true,
                      false,
                      true));                                        // breach across lines
}

// Passes: a braced table row, two in a row, a text, a comment's (true, false, true).
const bool kLevels[] = {true, false, true};
void Passes(Link& link, int c) {
    Take({{true, false, true}, 2, 12});
    link.Pair(c, true, false);
    Say("true, false, true");
}
