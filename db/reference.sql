-- Reference database of the monitors (an SQLite file).
-- Hour keys and every other date-time are text "YYYY-MM-DD HH:MM:SS".
-- Hour h (1..23) of day d is keyed d h:00, hour 24 is keyed d 23:59.

CREATE TABLE vemta_sp (
    id            INTEGER NOT NULL,
    idname        VARCHAR(100),
    -- A whole number of percent (files made before this check may hold other values).
    allow_percent INTEGER CHECK (allow_percent IS NULL OR typeof(allow_percent) = 'integer'),
    comp_name     VARCHAR(100),
    show_default  INTEGER DEFAULT 1,
    CONSTRAINT PK_VEMTA_SP PRIMARY KEY (id)
);

CREATE TABLE vemta_sp_sostav (
    id_sp    INTEGER NOT NULL,
    syb_rnk  INTEGER NOT NULL,
    n_ob     INTEGER NOT NULL,
    n_fid    INTEGER NOT NULL,
    znak_po  INTEGER NOT NULL,
    sum_znak INTEGER,
    CONSTRAINT pk_vemta_sp_sostav PRIMARY KEY (id_sp, syb_rnk, n_ob, n_fid, znak_po),
    CONSTRAINT FK_VEMTA_SP_SOSTAV FOREIGN KEY (id_sp) REFERENCES vemta_sp (id) ON DELETE CASCADE
);

CREATE TABLE vemta_kvadrol (
    id       INTEGER NOT NULL,
    iddate   TEXT NOT NULL CHECK (iddate GLOB
        '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    "limit"  DOUBLE PRECISION,
    limit_rd DOUBLE PRECISION,
    CONSTRAINT PK_VEMTA_KVADROL PRIMARY KEY (id, iddate),
    CONSTRAINT FK_VEMTA_KVADROL FOREIGN KEY (id) REFERENCES vemta_sp (id) ON DELETE CASCADE
);

CREATE TABLE vemta_kvadrol_temperature (
    iddate      TEXT NOT NULL CHECK (iddate GLOB
        '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    temperature DOUBLE PRECISION,
    CONSTRAINT PK_VEMTA_KQ_TEMPERATURE PRIMARY KEY (iddate)
);
