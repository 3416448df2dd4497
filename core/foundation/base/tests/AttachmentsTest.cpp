/*
 * Pins down how an Attachments owner makes, keeps and destroys the objects asked for by key. The
 * keys are constants shared by the tests, while each object belongs to the owner it was asked
 * from. Factories and destructors report through the globals made and gone, which the fixture
 * resets before each test.
 */
#include "core/foundation/base/Attachments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace korr;

namespace {

// Writes its name to the log when it goes.
struct Noted
{
    Noted(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    ~Noted() { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

struct Counter
{
    int value = 0;
};

std::vector<std::string> gone;
int made = 0;

const AttachmentKey<Counter> kCounter;
const AttachmentKey<Counter> kOtherCounter;
const AttachmentKey<Noted> kFirst([](Attachments&) {
    ++made;
    return std::make_unique<Noted>(&gone, "first");
});
// Made from the first, so it must go before it.
const AttachmentKey<Noted> kSecond([](Attachments& owner) {
    // Asking for the first from inside this factory finishes its making before the second is
    // attached; the order of destruction checked below rests on that.
    owner.attached(kFirst);
    return std::make_unique<Noted>(&gone, "second");
});
const AttachmentKey<Counter> kRefused([](Attachments&) -> std::unique_ptr<Counter> {
    throw std::runtime_error("refused");
});

class AttachmentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gone.clear();
        made = 0;
    }
};

TEST_F(AttachmentsTest, AnAttachmentIsMadeOnFirstUseAndKeptByItsOwnerAndKey)
{
    Attachments document;
    Attachments other;
    EXPECT_EQ(document.find(kCounter), nullptr) << "nothing is made before its first use";
    Counter& counter = document.attached(kCounter);
    counter.value = 3;
    EXPECT_EQ(&document.attached(kCounter), &counter);
    EXPECT_EQ(document.find(kCounter), &counter);
    EXPECT_EQ(document.attached(kOtherCounter).value, 0) << "another key of the type";
    EXPECT_EQ(other.attached(kCounter).value, 0) << "another owner";
    EXPECT_EQ(document.attached(kCounter).value, 3);

    document.attached(kFirst);
    document.attached(kFirst);
    EXPECT_EQ(made, 1) << "the factory runs once per owner";
}

TEST_F(AttachmentsTest, AttachmentsGoWithTheirOwnerTheLastMadeFirst)
{
    {
        // The inner scope ends the owner's life early, so that gone can be read after its
        // destructor has run.
        Attachments document;
        document.attached(kSecond);
        EXPECT_NE(document.find(kFirst), nullptr) << "made by the second's factory";
        EXPECT_EQ(made, 1);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "first"}));

    gone.clear();
    made = 0;
    Attachments document;
    document.attached(kFirst);
    document.clear();
    // The owner is still alive here, so this entry can only come from clear().
    EXPECT_EQ(gone, std::vector<std::string>{"first"});
    EXPECT_EQ(document.find(kFirst), nullptr);
    document.attached(kFirst);
    EXPECT_EQ(made, 2) << "made again after a clear";
}

TEST_F(AttachmentsTest, AFactoryThatThrowsAttachesNothing)
{
    Attachments document;
    EXPECT_THROW(document.attached(kRefused), std::runtime_error);
    // A factory that failed must not leave an entry behind that find() would then return.
    EXPECT_EQ(document.find(kRefused), nullptr);
}

} // namespace
