# Two commands do all set-up on a fresh Debian 12 machine:
#   make run    installs what is missing, builds the editor and starts it
#   make test   installs what is missing, builds and runs all tests headless
.PHONY: run test build bench fuzz format install package

# Where `make install` puts the program; DESTDIR stages it below another root.
PREFIX ?= /usr/local

# Seconds each fuzz target runs for `make fuzz`.
FUZZ_SECONDS ?= 600

run:
	scripts/install-deps.sh run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc) --target velmo
	./build/app/velmo

test:
	scripts/install-deps.sh test
	scripts/test.sh

build:
	scripts/install-deps.sh run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc)

# After the files are in place, the desktop learns the new file types and their
# editor only from its caches; a package's own triggers do this for a package.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	    share="$(PREFIX)/share"; \
	    if command -v update-mime-database >/dev/null; then update-mime-database "$$share/mime"; \
	    else echo "update-mime-database not found: install shared-mime-info"; fi; \
	    if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$$share/applications"; fi; \
	    if [ -f "$$share/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then \
	        gtk-update-icon-cache -q -t -f "$$share/icons/hicolor"; fi; \
	fi

# The Debian package, in build/: velmo_VERSION_ARCH.deb.
package:
	scripts/install-deps.sh package
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc)
	cd build && cpack -G DEB

bench: build
	cmake --build build --target bench

fuzz:
	scripts/install-deps.sh test
	scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	scripts/install-deps.sh format
	clang-format -i $$(git ls-files '*.cpp' '*.h')
