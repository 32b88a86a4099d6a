#!/bin/bash

set -e
DEPLOY_UMASK=$(umask)
umask 077

# ============================================
# Corvane Deployment Script
# ============================================

RED='\033[0;31m'
GREEN='\033[0;32m'
YELLOW='\033[1;33m'
BLUE='\033[0;34m'
NC='\033[0m'

echo -e "${BLUE}========================================${NC}"
echo -e "${GREEN}Deploying: Deploy My App${NC}"
echo -e "${BLUE}========================================${NC}"

# ============================================
# CONFIG
# ============================================

REPO_URL="https://github.com/acme/shop.git"
BRANCH="main"
DEPLOY_TOKEN=""

DEPLOY_PATH="/var/www/shop"
BUILD_OUTPUT_PATH="dist"
OUTPUT_FILE_NAME="bundle.js"

ASKPASS_FILE=""
TEMP_DIR=$(mktemp -d /tmp/deploy_XXXXXXXXXX)
trap 'rm -rf "$TEMP_DIR" "$ASKPASS_FILE"' EXIT
ASKPASS_FILE=$(mktemp /tmp/deploy_askpass_XXXXXXXXXX)

# ============================================
# CLONE REPOSITORY
# ============================================

echo -e "\n${YELLOW}[1/7] Cloning repository...${NC}"

cat > "$ASKPASS_FILE" <<'ASKPASS'
#!/bin/sh
case "$1" in
    Username*) echo x-access-token ;;
    *) printf '%s\n' "$DEPLOY_TOKEN" ;;
esac
ASKPASS
chmod 700 "$ASKPASS_FILE"

DEPLOY_TOKEN="$DEPLOY_TOKEN" GIT_ASKPASS="$ASKPASS_FILE" git clone --branch "$BRANCH" "$REPO_URL" "$TEMP_DIR"
rm -f "$ASKPASS_FILE"
unset DEPLOY_TOKEN

echo -e "${GREEN}Repository cloned successfully${NC}"

cd "$TEMP_DIR"

# ============================================
# INSTALL DEPENDENCIES
# ============================================

echo -e "\n${YELLOW}[2/7] Installing dependencies...${NC}"

if [ -f "package.json" ]; then
    npm install
fi

if [ -f "pubspec.yaml" ]; then
    flutter pub get
fi

echo -e "${GREEN}Dependencies installed${NC}"

# ============================================
# BUILD PROJECT
# ============================================

echo -e "\n${YELLOW}[3/7] Building project...${NC}"

npm install && npm run build

echo -e "${GREEN}Build completed${NC}"

# ============================================
# STOP PM2
# ============================================

echo -e "\n${YELLOW}[4/7] Stopping PM2 process...${NC}"

if [ ! -z "0" ]; then
    pm2 stop "0" || true
fi

if [ ! -z "shop" ]; then
    pm2 stop "shop" || true
fi

echo -e "${GREEN}PM2 process stopped${NC}"


# ============================================
# CREATE BACKUP
# ============================================

echo -e "\n${YELLOW}[5/7] Creating backup...${NC}"

umask "$DEPLOY_UMASK"
mkdir -p "$DEPLOY_PATH"

if [ -e "$DEPLOY_PATH/$OUTPUT_FILE_NAME" ]; then
    BACKUP_FILE="$DEPLOY_PATH/${OUTPUT_FILE_NAME}_backup_$(date +%Y%m%d_%H%M%S)"

    cp -r "$DEPLOY_PATH/$OUTPUT_FILE_NAME" "$BACKUP_FILE"

    echo -e "${GREEN}Backup created: $BACKUP_FILE${NC}"
fi

# ============================================
# DEPLOY BUILD FILES
# ============================================

echo -e "\n${YELLOW}[6/7] Deploying files...${NC}"

if [ ! -e "$BUILD_OUTPUT_PATH" ]; then
    echo -e "${RED}Build output not found: $BUILD_OUTPUT_PATH${NC}"
    exit 1
fi

# Copy files
if [ -d "$BUILD_OUTPUT_PATH" ]; then
    if [ -n "$OUTPUT_FILE_NAME" ]; then rm -rf "$DEPLOY_PATH/$OUTPUT_FILE_NAME"; fi; cp -r "$BUILD_OUTPUT_PATH" "$DEPLOY_PATH/$OUTPUT_FILE_NAME"
else
    cp "$BUILD_OUTPUT_PATH" "$DEPLOY_PATH/$OUTPUT_FILE_NAME"
fi

chmod -R 755 "$DEPLOY_PATH/$OUTPUT_FILE_NAME" || true

echo -e "${GREEN}Deployment completed${NC}"

# ============================================
# START PM2
# ============================================

echo -e "\n${YELLOW}[7/7] Starting PM2 process...${NC}"

if [ ! -z "shop" ]; then
    pm2 restart "shop" || pm2 start "$DEPLOY_PATH/$OUTPUT_FILE_NAME" --name "shop"
fi

pm2 save || true

echo -e "${GREEN}PM2 process started${NC}"


# ============================================
# CLEANUP
# ============================================

rm -rf "$TEMP_DIR"

echo -e "\n${BLUE}========================================${NC}"
echo -e "${GREEN}Deployment Successful!${NC}"
echo -e "${BLUE}========================================${NC}"
