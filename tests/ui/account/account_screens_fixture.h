/*
 * Builds a private, signed-in stack for the account screens for each test: a preference store in a
 * temporary folder, in-memory secrets and a fake backend, with the client, storage, auth and
 * Google sign-in services wired onto them and the auth controller last. The constructor fills the
 * pointers in dependency order, each from members made before it. profile() then seeds a user and
 * a session and adds a profile controller. Members are declared so that anything built on another
 * member is destroyed before that member.
 */
#pragma once

#include "core/account/auth_controller.h"
#include "core/account/auth_service.h"
#include "core/account/avatar_fetcher.h"
#include "core/account/google_sign_in_service.h"
#include "core/account/profile_controller.h"
#include "core/records/storage_service.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/free_port.h"
#include "support/loopback_browser.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>

namespace corvane::test {

// What the account screens stand on: a signed-in installation against the fake backend, with
// a sign-in that goes nowhere (the browser never comes back) unless a test says otherwise.
struct AccountScreens
{
    AccountScreens()
    {
        // awaitTask blocks until the store is open; its file lives in this fixture's own temporary
        // folder, so each fixture starts empty.
        store = awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        client = std::make_unique<core::BackendClient>(secrets, backend.baseUrl());
        storage = std::make_unique<core::StorageService>(*store, dir.path(), client.get(), secrets);
        auth = std::make_unique<core::AuthService>(secrets, *storage, client.get());
        // A port found free at this moment, which tests occupy to make sign-in fail.
        settings.redirectPort = freePort();
        settings.authorizationUrl = QUrl(QStringLiteral("http://127.0.0.1:9/auth"));
        settings.tokenUrl = QUrl(QStringLiteral("http://127.0.0.1:9/token"));
        settings.clientId = QStringLiteral("client");
        google = std::make_unique<core::GoogleSignInService>(settings, browser);
        controller = std::make_unique<core::AuthController>(
            *auth, google.get(), core::AuthController::Ports{navigator, toaster}, false);
        // With no pause, sign-out finishes promptly; a test raises it to watch the signing-out
        // state.
        controller->setSignOutPause(std::chrono::milliseconds(0));
    }

    // Stores the user record and a session, then builds the profile's controller.
    core::ProfileController &profile(const nlohmann::ordered_json &user)
    {
        // A JSON null writes nothing, which leaves no stored user.
        if (!user.is_null())
            awaitTask(store->write("user_data", user));
        backend.grantSession(secrets);
        profileController
            = std::make_unique<core::ProfileController>(*storage, *controller, dialogs, toaster);
        profileController->onInit();
        return *profileController;
    }

    // Declared first, so the folder exists before the store opens in it and is removed only after
    // everything else is gone.
    QTemporaryDir dir;
    std::unique_ptr<core::PreferenceStore> store;
    MemorySecureStore secrets;
    FakeBackend backend;
    LoopbackBrowser browser;
    core::SignInSettings settings;
    std::unique_ptr<core::BackendClient> client;
    std::unique_ptr<core::StorageService> storage;
    std::unique_ptr<core::AuthService> auth;
    std::unique_ptr<core::GoogleSignInService> google;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    core::AvatarFetcher avatars;
    std::unique_ptr<core::AuthController> controller;
    // Empty until profile() runs; each call replaces it.
    std::unique_ptr<core::ProfileController> profileController;
};

} // namespace corvane::test
