// The SpotBase tree: its making (each domain with its categories and items), the agencies and
// types the clip store meets, the saved filters' names, the node pictures and By Agency's sorting
// when it is opened.
#include "spotbase/spotbase_window.h"

#include <algorithm>

#include "core/text_utils.h"
#include "forms/forms_pictures.h"
#include "server_link/id_utilities.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

// A copy of a tree branch, so that a node can be put back in its place with another picture.
struct Branch {
    // Node ids are left out because a remade node gets a new one from the tree; the key is what
    // identifies a node before and after.
    std::string key, text;
    int picture = 0;
    bool expanded = false;
    std::vector<Branch> children;
};

// Copies depth first, keeping the children's order. An id the tree does not know gives an empty
// Branch.
Branch CopyBranch(const platform::TreeView& tree, int id) {
    Branch b;
    const platform::TreeNode* n = tree.Node(id);
    if (!n) return b;
    b.key = n->key;
    b.text = n->text;
    b.picture = n->picture;
    b.expanded = n->expanded;
    for (int c : n->children) b.children.push_back(CopyBranch(tree, c));
    return b;
}

// The node with b.key must already be in the tree, since the children are attached by that key.
// Each child is expanded only after its own branch has been added below it.
void AddChildren(platform::TreeView& tree, const Branch& b) {
    for (const Branch& c : b.children) {
        const int id = tree.AddChild(b.key, c.key, c.text, c.picture);
        AddChildren(tree, c);
        if (c.expanded) tree.SetExpanded(id, true);
    }
}

// Case is ignored, so "abc" and "ABC" count as equal and neither comes before the other.
bool LessByText(const std::string& a, const std::string& b) { return UpperCaseText(a) < UpperCaseText(b); }

}  // namespace

void SpotBase::BuildSpotBaseTree() {
    frmSpotBase* w = window();
    if (!w) return;
    platform::TreeView& tree = w->treeView;
    tree.Clear();
    // The agencies come back in table order, so no "By Agency" node counts as sorted until it is
    // opened again.
    w->SortedParents.clear();
    const VozavIvavStore& store = st_->clip_store().store();
    const SpotBaseFilterSettings& filters = st_->settings().spotBaseFilters;
    // The place follows from the numbers: a domain becomes a root, item 0 of a category goes under
    // its domain, and any other item goes under its category. Duration item 3 of domain 2, for
    // instance, goes under the node keyed (2, kCatDuration, 0). A parent therefore has to be added
    // before its children.
    const auto add = [&](int d, int cat, int item, const std::string& text, int picture) {
        const std::string parent = cat == kCatDomain ? "" : item == 0 ? SpotBaseNodeKey(d, 0, 0) : SpotBaseNodeKey(d, cat, 0);
        const std::string key = SpotBaseNodeKey(d, cat, item);
        if (parent.empty()) tree.AddRoot(key, text, frmSpotBase::TreePicture(picture));
        else tree.AddChild(parent, key, text, frmSpotBase::TreePicture(picture));
    };
    for (int d = 1; d <= 8; ++d) {
        // All eight domains get a root, with an empty text while the link has no such domain;
        // DomainNameChanged writes a name that comes later.
        const ServerDomain* dom = st_->link().Domain(d);
        add(d, kCatDomain, 0, dom ? dom->Name : "", kTreeDomain);
        add(d, kCatAll, 0, SpotBaseCategoryText(kCatAll), kTreeItem);
        add(d, kCatToday, 0, SpotBaseCategoryText(kCatToday), kTreeItem);
        add(d, kCatYesterday, 0, SpotBaseCategoryText(kCatYesterday), kTreeItem);
        add(d, kCatAgency, 0, SpotBaseCategoryText(kCatAgency), kTreeCollapsed);
        const VozavIvavTable* t = store.Table(d);
        if (t) {
            // Entry 0 is not shown. The item number is the table index, so a blank entry leaves a
            // gap in the numbers instead of renumbering the agencies after it.
            for (int n = 1; n < static_cast<int>(t->Agencies.size()); ++n) {
                const std::string& a = t->Agencies[static_cast<size_t>(n)];
                if (!CleanIDText(a).empty()) add(d, kCatAgency, n, a, kTreeItem);
            }
        }
        add(d, kCatDuration, 0, SpotBaseCategoryText(kCatDuration), kTreeCollapsed);
        for (int n = 1; n <= 6; ++n) add(d, kCatDuration, n, SpotBaseDurationItemText(n), kTreeItem);
        add(d, kCatFilter, 0, SpotBaseCategoryText(kCatFilter), kTreeCollapsed);
        for (int n = 1; n <= kSavedFilterCount; ++n) {
            // The picture must agree with SpotBaseFilterOn: NodeClick reads the picture to decide
            // whether a click switches the filter on or off.
            add(d, kCatFilter, n, filters.SpotBaseFilterNames[static_cast<size_t>(n)],
                SpotBaseFilterOn[static_cast<size_t>(d)][static_cast<size_t>(n)] ? kTreeFilterOn : kTreeItem);
        }
        add(d, kCatIdNames, 0, SpotBaseCategoryText(kCatIdNames), kTreeCollapsed);
        // The item number is the character code itself, 65 to 90 for the letters and 48 to 57 for
        // the digits, so the two loops never share a key.
        for (int code = 'A'; code <= 'Z'; ++code) add(d, kCatIdNames, code, std::string(1, static_cast<char>(code)), kTreeItem);
        for (int code = '0'; code <= '9'; ++code) add(d, kCatIdNames, code, std::string(1, static_cast<char>(code)), kTreeItem);
        add(d, kCatType, 0, SpotBaseCategoryText(kCatType), kTreeCollapsed);
        if (t) {
            for (int n = 1; n < static_cast<int>(t->Types.size()); ++n) {
                const std::string& ty = t->Types[static_cast<size_t>(n)];
                if (!CleanIDText(ty).empty()) add(d, kCatType, n, ty, kTreeItem);
            }
        }
    }
    tree.SetSelectedNode(tree.IdOf(SpotBaseNodeKey(1, 0, 0)));
}

void SpotBase::AddTreeNode(const std::string& parent_key, const std::string& key, const std::string& text) {
    frmSpotBase* w = window();
    if (!w) return;
    platform::TreeView& tree = w->treeView;
    const platform::TreeNode* parent = tree.Find(parent_key);
    // An agency or type that already has its node is not added twice.
    if (!parent || tree.Find(key)) return;
    // "By Agency" sorts its items once it has been opened: a new agency joins in its place.
    if (w->SortedParents.count(parent_key)) {
        // Goes before the first item with a greater text: "Bold" joins "Adler, Crown" ahead of
        // "Crown". An equal text goes behind its equals, and one with nothing greater after it
        // falls through to the append below.
        for (int c : parent->children) {
            const platform::TreeNode* n = tree.Node(c);
            if (n && LessByText(text, n->text)) {
                tree.Add(n->key, platform::TreeRelation::Previous, key, text, frmSpotBase::TreePicture(kTreeItem));
                return;
            }
        }
    }
    tree.AddChild(parent_key, key, text, frmSpotBase::TreePicture(kTreeItem));
}

// Reads the names from the settings, so the caller stores them first; the filter dialog calls this
// again after putting the old names back when saving fails. Only texts change, so pictures and
// switches stay as they are.
void SpotBase::RelabelSavedFilters() {
    frmSpotBase* w = window();
    if (!w) return;
    const SpotBaseFilterSettings& f = st_->settings().spotBaseFilters;
    // Every domain's entries: the switches exist for all eight domains alike.
    for (int d = 1; d <= 8; ++d) {
        for (int n = 1; n <= kSavedFilterCount; ++n) {
            const int id = w->treeView.IdOf(SpotBaseNodeKey(d, kCatFilter, n));
            if (id) w->treeView.SetNodeText(id, f.SpotBaseFilterNames[static_cast<size_t>(n)]);
        }
    }
}

int frmSpotBase::TreePicture(int n) {
    switch (n) {
        case kTreeDomain: return platform::kPicServer;
        case kTreeCollapsed: return platform::kPicFolder;
        case kTreeExpanded: return platform::kPicFolder;   // the pictures have no open folder
        case kTreeItem: return platform::kPicClip;
        case kTreeFilterOn: return platform::kPicLampGreen;
        default: return 0;
    }
}

int frmSpotBase::NodePicture(const std::string& key) const {
    const platform::TreeNode* n = treeView.Find(key);
    return n ? n->picture : 0;
}

void frmSpotBase::SetNodePicture(const std::string& key, int picture, bool sort_children) {
    platform::TreeView& tree = treeView;
    const platform::TreeNode* n = tree.Find(key);
    // Both folder states share one picture, so opening or closing a category normally ends here;
    // the branch is remade for a sort or a picture that really differs.
    if (!n || (n->picture == picture && !sort_children)) return;
    // The tree keeps a node's picture from its making: the node is made again in its place with
    // the new picture and its branch.
    Branch b = CopyBranch(tree, n->id);
    b.picture = picture;
    if (sort_children) {
        // Stable, so agencies differing only in case keep their table order.
        std::stable_sort(b.children.begin(), b.children.end(),
                         [](const Branch& x, const Branch& y) { return LessByText(x.text, y.text); });
    }
    // The neighbours, the parent and the selection are noted by key before the removal, because n
    // and siblings refer to the tree's own data and must not be used after it.
    const std::vector<int>& siblings = n->parent ? tree.Node(n->parent)->children : tree.Roots();
    const auto pos = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), n->id) - siblings.begin());
    const std::string prev = pos > 0 ? tree.Node(siblings[pos - 1])->key : "";
    const std::string next = pos + 1 < siblings.size() ? tree.Node(siblings[pos + 1])->key : "";
    const std::string parent = n->parent ? tree.Node(n->parent)->key : "";
    const platform::TreeNode* sel = tree.Node(tree.SelectedNode());
    const std::string selected_key = sel ? sel->key : "";
    tree.Remove(n->id);
    int id = 0;
    // One anchor is enough to find the old place. With siblings A, B, C, remaking B puts it after
    // A; remaking A, which has none before it, puts it before C. The parent serves only for an
    // only child.
    if (!prev.empty()) id = tree.Add(prev, platform::TreeRelation::Next, b.key, b.text, b.picture);
    else if (!next.empty()) id = tree.Add(next, platform::TreeRelation::Previous, b.key, b.text, b.picture);
    else if (!parent.empty()) id = tree.AddChild(parent, b.key, b.text, b.picture);
    else id = tree.AddRoot(b.key, b.text, b.picture);
    AddChildren(tree, b);
    if (b.expanded) tree.SetExpanded(id, true);
    // The selected node may have been inside the removed branch and have a new id now, so it is
    // looked up by key.
    if (!selected_key.empty()) tree.SetSelectedNode(tree.IdOf(selected_key));
}

void frmSpotBase::treeView_Expand(const platform::TreeNode& node, bool expanded) {
    const SpotBaseNodeParts p = ParseSpotBaseNodeKey(node.key);
    // Only category nodes carry the folder picture; domains and single items keep theirs.
    if (p.category <= 0 || p.item != 0) return;
    // The insert comes last in the condition, so only opening "By Agency" marks it as sorted, and
    // only the first opening yields true. The key holds the domain, so each domain's agencies are
    // sorted separately. From then on AddTreeNode keeps the order.
    const bool sort = expanded && p.category == kCatAgency && SortedParents.insert(node.key).second;
    // This may remove and remake the node, so nothing may read node afterwards.
    SetNodePicture(node.key, TreePicture(expanded ? kTreeExpanded : kTreeCollapsed), sort);
}

}  // namespace qvx
