// Tests of the Node record and the tree operations.
#include <gtest/gtest.h>

#include "dbtest.h"

namespace {

// A small tree: root{a:0{a1:0,a2:1}, b:7{b1:2}} with ordinals as given.
struct SmallTree {
  Node* root = NodeCreate();
  Node* a = Named("a", 0);
  Node* b = Named("b", 7);
  Node* a1 = Named("a1", 0);
  Node* a2 = Named("a2", 1);
  Node* b1 = Named("b1", 2);
  SmallTree() {
    NodeAppendChild(root, a, FALSE);
    NodeAppendChild(root, b, FALSE);
    NodeAppendChild(a, a1, FALSE);
    NodeAppendChild(a, a2, FALSE);
    NodeAppendChild(b, b1, FALSE);
  }
  ~SmallTree() { NodeFree(root); }
  static Node* Named(const char* psz, LONG nOrdinal) {
    Node* p = NodeCreate();
    p->pszName = StringDuplicate(W(psz).c_str(), -1);
    p->nOrdinal = nOrdinal;
    return p;
  }
};

TEST(Node, InitValues) {
  Node* p = NodeCreate();
  EXPECT_TRUE(p->fRequired);
  EXPECT_TRUE(p->fMatchChildren);
  EXPECT_FALSE(p->fTemplate || p->fHasText || p->fAnyName || p->fCompareOrdinal || p->fCompareCtrlId);
  EXPECT_EQ(p->nOrdinal, 0);
  EXPECT_EQ(p->pszName, nullptr);
  NodeFree(p);
  Node* q = NodeCreateExtended(TEXT("rootnode##"));
  EXPECT_TRUE(q->fAnyName);
  EXPECT_TRUE(IsRootMarker(q));
  EXPECT_EQ(A(q->pszName), "rootnode##");
  NodeFree(q);
  Node* r = NodeCreateExtended(NULL);
  EXPECT_FALSE(IsRootMarker(r));
  EXPECT_FALSE(r->fAnyName);
  NodeFree(r);
  EXPECT_FALSE(IsRootMarker(NULL));
}

TEST(Node, FindByOrdinal) {
  SmallTree t;
  struct {
    const Node* pFrom;
    LONG k;
    const Node* pExpected;
  } cases[] = {
      {t.a, 0, t.a},      {t.root, -1, NULL}, {t.a1, -2, t.root}, {t.a1, -3, NULL},
      {t.b, 3, t.b1},     {t.b, 1, NULL},     {t.root, 8, t.b},     {t.a, 2, t.a2},
      {t.a2, -1, t.a},
  };
  for (const auto& c : cases) EXPECT_EQ(NodeFindByOrdinal(c.pFrom, c.k), c.pExpected) << c.k;
  EXPECT_EQ(NodeFindByOrdinal(NULL, 0), nullptr);
}

TEST(Node, NthChildAndAppendNumbering) {
  SmallTree t;
  EXPECT_EQ(NodeNthChild(t.a, 0), t.a1);
  EXPECT_EQ(NodeNthChild(t.a, 1), t.a2);
  EXPECT_EQ(NodeNthChild(t.a, 2), nullptr);
  EXPECT_EQ(NodeNthChild(t.a, -1), nullptr);
  Node* c = NodeCreate();
  NodeAppendChild(t.root, c, TRUE);  // last child b has nOrdinal 7
  EXPECT_EQ(c->nOrdinal, 8);
  Node* d = NodeCreate();
  NodeAppendChild(t.b1, d, TRUE);  // first child
  EXPECT_EQ(d->nOrdinal, 0);
  Node* e = NodeCreate();
  e->nOrdinal = 42;
  NodeAppendChild(t.b1, e, FALSE);
  EXPECT_EQ(e->nOrdinal, 42);
  EXPECT_EQ(Shape(t.root), "-:0{a:0{a1:0,a2:1},b:7{b1:2{-:0,-:42}},-:8}");
}

TEST(Node, UnlinkChild) {
  SmallTree t;
  EXPECT_EQ(NodeUnlinkChild(t.a, t.b1), nullptr);
  EXPECT_EQ(Shape(t.root), "-:0{a:0{a1:0,a2:1},b:7{b1:2}}");
  EXPECT_EQ(NodeUnlinkChild(t.root, t.a), t.a);
  EXPECT_EQ(t.root->pChild, t.b);
  EXPECT_EQ(t.a->pNext, nullptr);
  EXPECT_EQ(NodeUnlinkChild(t.a, t.a2), t.a2);
  EXPECT_EQ(Shape(t.a), "a:0{a1:0}");
  NodeFree(t.a);
  NodeFree(t.a2);
}

TEST(Node, StringsAndSetters) {
  Node* p = NodeCreateExtended(TEXT("x"));
  EXPECT_NE(NodeSetString(p, TEXT("three"), 3), nullptr);
  EXPECT_EQ(p->nStrings, 4);
  for (int i = 0; i < 3; i++) EXPECT_EQ(p->pszStrings[i], nullptr);
  EXPECT_EQ(NodeSetString(p, TEXT("five"), 5), nullptr);
  EXPECT_EQ(NodeSetString(p, TEXT("minus"), -1), nullptr);
  EXPECT_EQ(p->nStrings, 4);
  NodeAddString(p, TEXT("four"));
  EXPECT_EQ(p->nStrings, 5);
  EXPECT_EQ(NodeAddString(p, TEXT("six")), nullptr);
  EXPECT_EQ(A(p->pszStrings[4]), "four");
  EXPECT_EQ(A(p->aSlots[3] ? (LPCWSTR)p->aSlots[3] : NULL), "three");
  LPCWSTR pszFirst = NodeSetText(p, TEXT("first"));
  EXPECT_EQ(A(pszFirst), "first");
  NodeSetText(p, TEXT("second"));
  EXPECT_EQ(A(p->pszText), "second");
  EXPECT_EQ((LPCWSTR)p->aSlots[9], p->pszText);
  NodeSetDisplayName(p, TEXT("shown"));
  EXPECT_EQ((LPCWSTR)p->aSlots[7], p->pszDisplayName);
  NodeFree(p);
}

TEST(Node, CloneSubtree) {
  SmallTree t;
  std::u16string line = W("WM_PAUSE; null; 5; \"txt\"");
  t.a->pScript = StatementParse(&line[0]);
  t.a->nStatements = 1;
  t.a->fForeground = TRUE;
  t.a->nCtrlId = 99;
  // A source without children gives the destination.
  Node* d1 = NodeCreate();
  EXPECT_EQ(NodeCloneSubtree(t.b1, d1), d1);
  EXPECT_EQ(A(d1->pszName), "b1");
  NodeFree(d1);
  // The last node in pre-order, recursively: root's last child b has child b1.
  Node* d2 = NodeCreate();
  Node* pLast = NodeCloneSubtree(t.root, d2);
  EXPECT_EQ(Shape(d2), Shape(t.root));
  EXPECT_EQ(A(pLast->pszName), "b1");
  EXPECT_EQ(pLast->pParent->pParent, d2);
  EXPECT_EQ(NodeLastChainDepth(d2), 2);
  Node* pA = d2->pChild;
  EXPECT_TRUE(pA->fForeground);
  EXPECT_EQ(pA->nCtrlId, 99u);
  EXPECT_EQ(pA->nStatements, 1);
  ASSERT_NE(pA->pScript, nullptr);
  EXPECT_NE(pA->pScript, t.a->pScript);
  EXPECT_NE(pA->pScript->pArg3->pData, t.a->pScript->pArg3->pData);
  NodeFree(d2);
  // Template lookup ignores case and nameless children.
  Node* d3 = NodeCreate();
  EXPECT_EQ(A(NodeCloneTemplate(TEXT("A"), t.root, d3)->pszName), "a2");
  EXPECT_EQ(NodeCloneTemplate(TEXT("zz"), t.root, d3), nullptr);
  NodeFree(d3);
}

TEST(Node, ResetBindingsAndChainDepth) {
  SmallTree t;
  for (Node* p : {t.root, t.a, t.b, t.a1, t.a2, t.b1}) {
    p->fMatched = TRUE;
    p->hwnd = (HWND)(UINT_PTR)7;
  }
  NodeResetBindings(t.a);
  EXPECT_FALSE(t.a->fMatched || t.a1->fMatched || t.a2->fMatched);
  EXPECT_EQ(t.a2->hwnd, nullptr);
  EXPECT_TRUE(t.b->fMatched && t.b1->fMatched && t.root->fMatched);
  EXPECT_EQ(NodeLastChainDepth(t.b1), 0);
  EXPECT_EQ(NodeLastChainDepth(t.a), 1);
}

TEST(Node, VeryDeepTree) {
  // Deep chains must not exhaust the stack when released, reset or cloned.
  Node* pRoot = NodeCreate();
  Node* p = pRoot;
  for (int i = 0; i < 200000; i++) {
    Node* q = NodeCreate();
    NodeAppendChild(p, q, TRUE);
    p = q;
  }
  NodeResetBindings(pRoot);
  Node* pCopy = NodeCreate();
  Node* pLast = NodeCloneSubtree(pRoot, pCopy);  // a deep template clones without recursion
  EXPECT_EQ(NodeLastChainDepth(pCopy), 200000);
  EXPECT_EQ(pLast->pChild, nullptr);
  NodeFree(pCopy);
  NodeFree(pRoot);
  NodeFree(NULL);
}

TEST(StatementList, InsertAndAppend) {
  auto Make = [](UINT uMsg) {
    std::u16string s = W(std::to_string(uMsg) + "; 0; 0; 0");
    return StatementParse(&s[0]);
  };
  Statement* pHead = StatementAppend(NULL, Make(1));
  pHead = StatementAppend(pHead, Make(2));
  Statement* pOldHead = pHead;
  pHead = StatementInsertAt(pHead, Make(3), 0);
  EXPECT_EQ(pHead->pNext, pOldHead);
  pHead = StatementInsertAt(pHead, Make(4), 2);
  pHead = StatementInsertAt(pHead, Make(5), -1);
  Node* p = NodeCreate();
  p->pScript = pHead;
  EXPECT_EQ(ScriptCodes(p), "3,1,4,2,5");
  NodeFree(p);
}

}  // namespace
