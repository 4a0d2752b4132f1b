#include "integrity/SignatureManager.h"
#include "platform/values/Base64.h"
#include "support/LogFixture.h"
#include "support/Threads.h"
#include "utils/ReplaceAll.h"

#include <cstring>
#include <gmock/gmock.h>
#include <iomanip>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <sstream>

namespace quillmark {
namespace {

using Key = std::shared_ptr<EVP_PKEY>;

Key rsaKey(int bits) { return {EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)), EVP_PKEY_free}; }

/// The key as the library writes it, with a pass phrase if one is given.
std::string pem(const Key &key, int selection, const char *structure, const char *passPhrase = nullptr) {
    OSSL_ENCODER_CTX *encoder = OSSL_ENCODER_CTX_new_for_pkey(key.get(), selection, "PEM", structure, nullptr);
    if (passPhrase != nullptr) {
        OSSL_ENCODER_CTX_set_cipher(encoder, "AES-128-CBC", nullptr);
        OSSL_ENCODER_CTX_set_passphrase(encoder, reinterpret_cast<const unsigned char *>(passPhrase),
                                        std::strlen(passPhrase));
    }
    unsigned char *text = nullptr;
    size_t length = 0;
    EXPECT_EQ(OSSL_ENCODER_to_data(encoder, &text, &length), 1);
    OSSL_ENCODER_CTX_free(encoder);
    std::string result(reinterpret_cast<const char *>(text), length);
    OPENSSL_free(text);
    return result;
}
std::string publicPem(const Key &key) { return pem(key, EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo"); }
std::string privatePem(const Key &key) { return pem(key, EVP_PKEY_KEYPAIR, "PrivateKeyInfo"); }
std::string traditionalPem(const Key &key) { return pem(key, EVP_PKEY_KEYPAIR, "type-specific"); }

/// The block with another label.
std::string relabelled(std::string text, std::string_view from, std::string_view to) {
    EXPECT_NE(text.find(from), std::string::npos);
    replaceAll(text, from, to);
    return text;
}

std::string toHex(std::string_view bytes) {
    std::ostringstream text;
    for (const char byte : bytes) {
        text << std::hex << std::setw(2) << std::setfill('0') << int{static_cast<unsigned char>(byte)};
    }
    return text.str();
}

/// An RSA key of 256 bits, which is too short for a signature over a SHA-1 digest.
constexpr const char *kShortPrivateKey = R"(-----BEGIN RSA PRIVATE KEY-----
MIGqAgEAAiEAuVdwmPipfHbMLZIOhsb/vfes7la5DaCTnVrml5Z0um8CAwEAAQIg
Z0Qb3W925309aAqgA2IvLRIMYTvMtMsQK5Uqo7PjQJECEQDDynTQJ3dIPJm8g4MT
D/fJAhEA8lZeWbiOZ0e7qEVOXOIsdwIQHUlMXdJ5cjG2YU9erNxHmQIQTCaby3HV
PdsquvvcXg+sjQIRAMCHiBvoYdBxZyU1M1X4Igs=
-----END RSA PRIVATE KEY-----
)";
constexpr const char *kShortPublicKey = R"(-----BEGIN PUBLIC KEY-----
MDwwDQYJKoZIhvcNAQEBBQADKwAwKAIhALlXcJj4qXx2zC2SDobG/733rO5WuQ2g
k51a5peWdLpvAgMBAAE=
-----END PUBLIC KEY-----
)";

class Signatures : public test::LogFixture {
protected:
    Signatures() : log(logToFile(kLogLevelVerbose)) {
        _setStandardStreams(nullptr, nullptr); // mismatches are errors
        ERR_clear_error();
    }
    ~Signatures() override { EXPECT_EQ(ERR_peek_error(), 0UL) << "an error was left behind"; }

    std::string sign() const { return *manager.generateSignature(privatePem(key), data); }
    std::vector<std::string> messages() const { return messagesOf(log); }
    /// Verifies what must not be, and expects one line of the library's error.
    void expectMismatch(std::string_view signature, std::string_view publicKey, std::string_view signedData) {
        const size_t before = messages().size();
        EXPECT_FALSE(manager.verifySignature(signature, publicKey, signedData));
        const std::vector<std::string> lines = messages();
        ASSERT_EQ(lines.size(), before + 1);
        const std::string &line = lines.back();
        ASSERT_THAT(line, testing::MatchesRegex(
                              "Signature verify failed \\(error -?[1-9][0-9]*, error:[0-9A-F]{8}:[^)]*:.+\\)"));
        EXPECT_EQ(std::stol(line.substr(line.find("error ") + 6)),
                  std::stol(line.substr(line.find("error:") + 6), nullptr, 16));
        EXPECT_NE(contentsOf(log).find("(ERR)"), std::string::npos);
    }
    /// Verifies with a text that is not a key.
    void expectNoPublicKey(std::string_view text) {
        const std::vector<std::string> before = messages();
        EXPECT_FALSE(manager.verifySignature(std::string(128, 'x'), text, data)) << text;
        EXPECT_EQ(messages(), before) << "only a mismatch is logged";
    }
    void expectNoPrivateKey(std::string_view text) {
        EXPECT_EQ(manager.generateSignature(text, data), std::nullopt) << text;
        EXPECT_EQ(messages(), std::vector<std::string>());
    }

    const SignatureManager &manager = SignatureManager::sharedManager();
    const Key key = rsaKey(1024);
    const std::string data = "What is to be signed";
    const std::string log;
};

TEST_F(Signatures, OneManagerServesTheProcess) {
    EXPECT_EQ(&SignatureManager::sharedManager(), &SignatureManager::sharedManager());
}

TEST_F(Signatures, OfOurOwnAreVerified) {
    const std::string signature = sign();
    EXPECT_EQ(signature.size(), 128U);
    EXPECT_TRUE(manager.verifySignature(signature, publicPem(key), data));
    EXPECT_EQ(messages().back(), "Signature verified");
}

TEST_F(Signatures, AreThoseOfPkcs1WithSha1) {
    const std::string signature = sign();
    const std::shared_ptr<EVP_MD_CTX> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    ASSERT_EQ(EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha1(), nullptr, key.get()), 1);
    EXPECT_EQ(EVP_DigestVerify(digest.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                               signature.size(), reinterpret_cast<const unsigned char *>(data.data()), data.size()),
              1);
}

TEST_F(Signatures, AreTheSameWheneverTheyAreMade) { EXPECT_EQ(sign(), sign()); }

TEST_F(Signatures, ThatAreMadeAreLoggedInTheirPrintedForm) {
    const std::string hex = toHex(sign());
    std::string printed = "<" + hex.substr(0, 8);
    for (size_t at = 8; at < hex.size(); at += 8) {
        printed += ' ' + hex.substr(at, 8);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{"Generated signature \"" + printed + ">\""});
    EXPECT_NE(contentsOf(log).find("(vrb)"), std::string::npos);
}

TEST_F(Signatures, AreLoggedAtTheVerboseLevelOnly) {
    const std::string other = *initLogging(kLogLevelNormal, kLogLevelError, home.path("normal.log"));
    EXPECT_TRUE(manager.verifySignature(sign(), publicPem(key), data));
    EXPECT_EQ(messagesOf(other), std::vector<std::string>());
}

TEST_F(Signatures, CoverEveryByteOfBinaryData) {
    const std::string bytes("\0\1\xff\0", 4);
    const auto signature = manager.generateSignature(privatePem(key), bytes);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(manager.verifySignature(*signature, publicPem(key), bytes));
    expectMismatch(*signature, publicPem(key), std::string("\0\1\xff", 3));
}

TEST_F(Signatures, AreNotVerifiedWhenAnArgumentIsEmpty) {
    const std::string signature = sign();
    const std::vector<std::string> before = messages();
    for (const std::string_view empty : {std::string_view(), std::string_view("")}) {
        EXPECT_FALSE(manager.verifySignature(empty, publicPem(key), data));
        EXPECT_FALSE(manager.verifySignature(signature, empty, data));
        EXPECT_FALSE(manager.verifySignature(signature, publicPem(key), empty));
    }
    EXPECT_EQ(messages(), before);
}

TEST_F(Signatures, AreNotMadeWhenAnArgumentIsEmpty) {
    EXPECT_EQ(manager.generateSignature(std::string_view(), data), std::nullopt);
    EXPECT_EQ(manager.generateSignature("", data), std::nullopt);
    EXPECT_EQ(manager.generateSignature(privatePem(key), std::string_view()), std::nullopt);
    EXPECT_EQ(messages(), std::vector<std::string>());
}

TEST_F(Signatures, TheLibraryIsNotTouchedWhenAnArgumentIsEmpty) {
    ERR_raise(ERR_LIB_USER, 7);
    EXPECT_FALSE(manager.verifySignature(std::string_view(), publicPem(key), data));
    EXPECT_EQ(manager.generateSignature(std::string_view(), data), std::nullopt);
    EXPECT_EQ(ERR_GET_REASON(ERR_get_error()), 7);
}

TEST_F(Signatures, AnOlderErrorOfTheLibraryIsNotTakenForAMismatch) {
    const std::string signature = sign();
    ERR_raise(ERR_LIB_USER, 7);
    EXPECT_TRUE(manager.verifySignature(signature, publicPem(key), data));
    ERR_raise(ERR_LIB_USER, 7);
    expectMismatch(signature, publicPem(key), "other data");
    const std::string older = "error " + std::to_string(ERR_PACK(ERR_LIB_USER, 0, 7)) + ',';
    EXPECT_EQ(messages().back().find(older), std::string::npos);
}

TEST_F(Signatures, OfThreadsSideBySideAreVerified) {
    const std::string signature = sign();
    const std::string publicKey = publicPem(key);
    test::onThreads(4, [&](int /*thread*/) {
        for (int round = 0; round < 5; ++round) {
            EXPECT_TRUE(manager.verifySignature(signature, publicKey, data));
            EXPECT_FALSE(manager.verifySignature(signature, publicKey, "other data"));
        }
    });
}

// Keys

TEST_F(Signatures, AreMadeWithBothFormsOfPrivateKeys) {
    EXPECT_TRUE(privatePem(key).starts_with("-----BEGIN PRIVATE KEY-----"));
    EXPECT_TRUE(traditionalPem(key).starts_with("-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_EQ(manager.generateSignature(traditionalPem(key), data), sign());
}

TEST_F(Signatures, AKeyMayStandBetweenOtherTexts) {
    const std::string signature = sign();
    const std::string other = "Some text\n-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
    EXPECT_TRUE(manager.verifySignature(signature, other + publicPem(key) + "\nmore", data));
    EXPECT_EQ(manager.generateSignature(other + privatePem(key) + "\nmore", data), signature);
}

TEST_F(Signatures, AKeyMayHaveTheLineEndsOfAnotherSystem) {
    EXPECT_TRUE(manager.verifySignature(sign(), relabelled(publicPem(key), "\n", "\r\n"), data));
}

TEST_F(Signatures, ABlockLabelledRsaPublicKeyIsNotAccepted) {
    const std::string rsaPublicKey = pem(key, EVP_PKEY_PUBLIC_KEY, "type-specific");
    ASSERT_TRUE(rsaPublicKey.starts_with("-----BEGIN RSA PUBLIC KEY-----"));
    expectNoPublicKey(rsaPublicKey);
    expectNoPublicKey(relabelled(rsaPublicKey, "RSA PUBLIC KEY", "PUBLIC KEY"));
    expectNoPublicKey(relabelled(publicPem(key), "PUBLIC KEY", "RSA PUBLIC KEY"));
}

TEST_F(Signatures, ThePublicHalfOfAPrivateKeyIsNotTaken) {
    expectNoPublicKey(privatePem(key));
    expectNoPublicKey(traditionalPem(key));
    expectNoPublicKey(relabelled(privatePem(key), "PRIVATE", "PUBLIC"));
}

TEST_F(Signatures, APublicKeySignsNothing) {
    expectNoPrivateKey(publicPem(key));
    expectNoPrivateKey(relabelled(publicPem(key), "PUBLIC", "PRIVATE"));
    expectNoPrivateKey(relabelled(publicPem(key), "PUBLIC", "RSA PRIVATE"));
}

TEST_F(Signatures, ARsaPrivateKeyUnderTheGeneralLabelIsNotAccepted) {
    expectNoPrivateKey(relabelled(traditionalPem(key), "RSA PRIVATE KEY", "PRIVATE KEY"));
}

TEST_F(Signatures, KeysOfOtherKindsAreRefused) {
    const Key curve(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    const Key edwards(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    for (const Key &other : {curve, edwards}) {
        expectNoPublicKey(publicPem(other));
        expectNoPrivateKey(privatePem(other));
    }
    expectNoPrivateKey(traditionalPem(curve));
}

TEST_F(Signatures, KeysForAnotherRsaSchemeAreRefused) {
    const std::shared_ptr<EVP_PKEY_CTX> maker(EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr),
                                              EVP_PKEY_CTX_free);
    EVP_PKEY *made = nullptr;
    ASSERT_EQ(EVP_PKEY_keygen_init(maker.get()), 1);
    ASSERT_EQ(EVP_PKEY_generate(maker.get(), &made), 1);
    const Key pss(made, EVP_PKEY_free);
    expectNoPublicKey(publicPem(pss));
    expectNoPrivateKey(privatePem(pss));
}

TEST_F(Signatures, TheFirstPrivateKeyOfATextIsTheOne) {
    const Key curve(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    expectNoPrivateKey(privatePem(curve) + privatePem(key));
    EXPECT_TRUE(manager.generateSignature(privatePem(key) + privatePem(curve), data));
}

TEST_F(Signatures, APrivateKeyWithAPassPhraseIsRefusedAndNobodyIsAsked) {
    const std::string encrypted = pem(key, EVP_PKEY_KEYPAIR, "PrivateKeyInfo", "secret");
    ASSERT_TRUE(encrypted.starts_with("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    expectNoPrivateKey(encrypted);
    expectNoPrivateKey(relabelled(encrypted, "ENCRYPTED ", ""));
    const std::string traditional = pem(key, EVP_PKEY_KEYPAIR, "type-specific", "secret");
    ASSERT_NE(traditional.find("Proc-Type: 4,ENCRYPTED"), std::string::npos);
    expectNoPrivateKey(traditional);
}

TEST_F(Signatures, APublicKeyWithAPassPhraseIsRefusedAndNobodyIsAsked) {
    const std::string header = "-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC," + std::string(32, 'A') + "\n\n";
    std::string text = publicPem(key);
    expectNoPublicKey(text.replace(text.find("-----\n"), 6, header));
}

TEST_F(Signatures, AKeyIsReadAsAscii) {
    const std::string signature = sign();
    const std::vector<std::string> before = messages();
    EXPECT_FALSE(manager.verifySignature(signature, "Schlüssel\n" + publicPem(key), data));
    EXPECT_FALSE(manager.verifySignature(signature, publicPem(key) + "鍵", data));
    EXPECT_EQ(manager.generateSignature("ü\n" + privatePem(key), data), std::nullopt);
    EXPECT_EQ(messages(), before);
    EXPECT_TRUE(manager.verifySignature(signature, "key\n" + publicPem(key), data));
}

TEST_F(Signatures, TextsThatAreNoKeysAreRefusedSilently) {
    const std::string whole = publicPem(key);
    const std::string privateWhole = privatePem(key);
    expectNoPublicKey("no key");
    expectNoPublicKey(std::string(1, '\0'));
    expectNoPublicKey("-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n");
    expectNoPublicKey("-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n");
    for (size_t length = 1; length < whole.size() - 6; length += 20) {
        expectNoPublicKey(whole.substr(0, length));
    }
    for (size_t length = 1; length < privateWhole.size() - 6; length += 50) {
        expectNoPrivateKey(privateWhole.substr(0, length));
    }
}

TEST_F(Signatures, AKeyThatIsTooShortMakesNone) { expectNoPrivateKey(kShortPrivateKey); }

TEST_F(Signatures, AKeyThatIsTooShortVerifiesNone) { expectMismatch(std::string(32, '\1'), kShortPublicKey, data); }

// What a signature can be, with keys of several sizes

class SignatureStates : public Signatures, public testing::WithParamInterface<int> {};

TEST_P(SignatureStates, OnlyTheRightOneIsVerified) {
    const Key signer = rsaKey(GetParam());
    const std::string publicKey = publicPem(signer);
    const auto made = manager.generateSignature(privatePem(signer), data);
    ASSERT_TRUE(made);
    const std::string &right = *made;
    ASSERT_EQ(right.size(), static_cast<size_t>(GetParam()) / 8);
    EXPECT_TRUE(manager.verifySignature(right, publicKey, data));

    std::string changed = right;
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
    for (const std::string &wrong : {changed, right.substr(0, right.size() - 1), right + '\0',
                                     std::string(right.size(), '\0'), std::string(right.size(), '\xff'), base64(right),
                                     toHex(right), std::string("x"), *manager.generateSignature(privatePem(key), data),
                                     *manager.generateSignature(privatePem(signer), "other data")}) {
        expectMismatch(wrong, publicKey, data);
    }
    expectMismatch(right, publicKey, "other data");
    expectMismatch(right, publicKey, data + '\0');
    expectMismatch(right, publicPem(key), data);
    expectMismatch(right, publicPem(rsaKey(GetParam())), data);
}

INSTANTIATE_TEST_SUITE_P(KeysOfSeveralSizes, SignatureStates, testing::Values(1024, 2048, 4096));

} // namespace
} // namespace quillmark
